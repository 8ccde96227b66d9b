#include "drop_list.h"

#include <QWheelEvent>

namespace bellmor::dunmore {

DropList::DropList(QWidget* parent) : QComboBox(parent) {
  setFocusPolicy(Qt::StrongFocus);  // the wheel alone does not take the focus
}

void DropList::wheelEvent(QWheelEvent* event) {
  if (hasFocus())
    QComboBox::wheelEvent(event);
  else
    event->ignore();  // on to the scroll area around the form
}

void DropList::hidePopup() {
  QComboBox::hidePopup();
  emit ClosedUp();
}

}  // namespace bellmor::dunmore
