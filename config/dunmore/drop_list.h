// A drop-down list that tells when the user has made a choice: when its list closes up and when
// the selection is changed by keyboard or wheel without opening it, so that a choice made either
// way reaches the form. The wheel changes only a list that has the focus: over any other list it
// scrolls the window, so that scrolling through the form changes no setting.
#pragma once

#include <QComboBox>

namespace bellmor::dunmore {

class DropList : public QComboBox {
  Q_OBJECT

 public:
  explicit DropList(QWidget* parent = nullptr);

  void hidePopup() override;

 protected:
  void wheelEvent(QWheelEvent* event) override;

 signals:
  void ClosedUp();
};

}  // namespace bellmor::dunmore
