// The questions and messages of the document layer, behind an interface so that tests answer them
// without modal windows. The standard form uses message boxes and file dialogs.
#pragma once

#include <QString>

class QWidget;

namespace bellmor::docview {

class UserPrompts {
 public:
  enum class Answer { Yes, No, Cancel };

  virtual ~UserPrompts() = default;
  // "Save changes to %1?" with Yes, No and Cancel.
  virtual Answer AskSaveChanges(const QString& title) = 0;
  virtual void ShowError(const QString& message) = 0;
  // The file to open or to save to; empty when the user cancels.
  virtual QString AskOpenPath(const QString& filter) = 0;
  virtual QString AskSavePath(const QString& filter, const QString& suggestion) = 0;
};

// Message boxes and file dialogs over `parent`, captioned with the application's name.
class DialogPrompts : public UserPrompts {
 public:
  explicit DialogPrompts(QWidget* parent) : m_parent(parent) {}

  Answer AskSaveChanges(const QString& title) override;
  void ShowError(const QString& message) override;
  QString AskOpenPath(const QString& filter) override;
  QString AskSavePath(const QString& filter, const QString& suggestion) override;

 private:
  QWidget* m_parent;
};

}  // namespace bellmor::docview
