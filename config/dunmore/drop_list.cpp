#include "drop_list.h"

namespace bellmor::dunmore {

void DropList::hidePopup() {
  QComboBox::hidePopup();
  emit ClosedUp();
}

}  // namespace bellmor::dunmore
