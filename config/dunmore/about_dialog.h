// The About box (dialog 100): the program's name, version and copyright.
#pragma once

#include <QDialog>

namespace bellmor::dunmore {

class AboutDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AboutDialog(QWidget* parent = nullptr);
};

// The program's help page, in a window of its own.
class HelpDialog : public QDialog {
  Q_OBJECT

 public:
  explicit HelpDialog(QWidget* parent = nullptr);
};

}  // namespace bellmor::dunmore
