// A horizontal up-down control without a buddy: a left and a right arrow. A click proposes a
// change of the position: the left arrow +1 and the right arrow -1, as such a control does with
// its default range (minimum above maximum).
#pragma once

#include <QWidget>

class QToolButton;

namespace bellmor::dunmore {

class ArrowPair : public QWidget {
  Q_OBJECT

 public:
  explicit ArrowPair(QWidget* parent = nullptr);

  QToolButton* LeftArrow() const { return m_left; }
  QToolButton* RightArrow() const { return m_right; }

 signals:
  void PositionChanging(int delta);

 private:
  QToolButton* m_left;
  QToolButton* m_right;
};

}  // namespace bellmor::dunmore
