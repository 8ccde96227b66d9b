// Helpers for driving the program's widgets by their control and command numbers.
#pragma once

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QWidget>

#include "drop_list.h"
#include "recording_access.h"

namespace bellmor::dunmore::testing {

template <typename T>
T* Find(const QWidget& parent, int id) {
  T* control = parent.findChild<T*>(QString::number(id));
  EXPECT_NE(control, nullptr) << "no control " << id;
  return control;
}

inline QLineEdit* Edit(const QWidget& w, int id) {
  return Find<QLineEdit>(w, id);
}
inline DropList* List(const QWidget& w, int id) {
  return Find<DropList>(w, id);
}
inline QCheckBox* Box(const QWidget& w, int id) {
  return Find<QCheckBox>(w, id);
}
inline QString Text(const QWidget& w, int id) {
  return Find<QLabel>(w, id)->text();
}

// Replaces an edit box's text key by key, as a user types it.
inline void Type(const QWidget& w, int id, const QString& text) {
  QLineEdit* edit = Edit(w, id);
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

// Chooses a list entry and closes the list up.
inline void Choose(const QWidget& w, int id, int index) {
  DropList* list = List(w, id);
  list->setCurrentIndex(index);
  emit list->ClosedUp();
}

inline void Click(const QWidget& w, int id) {
  QAbstractButton* button = Find<QAbstractButton>(w, id);
  QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

inline void clearProfile() {
  QSettings profile;
  profile.clear();
  profile.sync();
}

// Where the tests leave the pictures of the windows for a person to look at.
inline QString PicturePath(const char* name) {
  return QStringLiteral(DUNMORE_PICTURE_DIR "/") + QString::fromLatin1(name);
}

}  // namespace bellmor::dunmore::testing

// Lets the tests' messages show texts.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
