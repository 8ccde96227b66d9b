// Answers the document layer's questions from a script and records what was asked.
#pragma once

#include <QString>
#include <QStringList>

#include "user_prompts.h"

namespace bellmor::docview::testing {

class ScriptedPrompts : public UserPrompts {
 public:
  Answer AskSaveChanges(const QString& title) override {
    asked << title;
    return answer;
  }
  void ShowError(const QString& message) override { errors << message; }
  QString AskOpenPath(const QString&) override { return openPath; }
  QString AskSavePath(const QString&, const QString&) override { return savePath; }

  Answer answer = Answer::No;
  QString openPath;
  QString savePath;
  QStringList asked;
  QStringList errors;
};

}  // namespace bellmor::docview::testing
