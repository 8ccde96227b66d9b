/*
 * Shows the document layer's questions as modal Qt dialogs and waits for the user; the file
 * dialogs give an empty string when the user cancels.
 */
#include "user_prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace bellmor::docview {

UserPrompts::Answer DialogPrompts::AskSaveChanges(const QString& title) {
  const auto button = QMessageBox::question(
      m_parent, QApplication::applicationName(), QStringLiteral("Save changes to %1?").arg(title),
      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
  if (button == QMessageBox::Yes) return Answer::Yes;
  if (button == QMessageBox::No) return Answer::No;
  // Escape or closing the box counts as Cancel, so leaving the question unanswered neither saves
  // nor discards the changes.
  return Answer::Cancel;
}

void DialogPrompts::ShowError(const QString& message) {
  QMessageBox::warning(m_parent, QApplication::applicationName(), message);
}

QString DialogPrompts::AskOpenPath(const QString& filter) {
  return QFileDialog::getOpenFileName(m_parent, QStringLiteral("Open"), QString(), filter);
}

QString DialogPrompts::AskSavePath(const QString& filter, const QString& suggestion) {
  return QFileDialog::getSaveFileName(m_parent, QStringLiteral("Save As"), suggestion, filter);
}

}  // namespace bellmor::docview
