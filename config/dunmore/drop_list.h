// A drop-down list that tells when the user has made a choice: when its list closes up and when
// the selection is changed by keyboard or wheel without opening it, so that a choice made either
// way reaches the form.
#pragma once

#include <QComboBox>

namespace bellmor::dunmore {

class DropList : public QComboBox {
  Q_OBJECT

 public:
  using QComboBox::QComboBox;

  void hidePopup() override;

 signals:
  void ClosedUp();
};

}  // namespace bellmor::dunmore
