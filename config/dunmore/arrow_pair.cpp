/*
 * Lays two tool buttons edge to edge and turns their clicks into one signal carrying a step; no
 * position is kept here, so the receiver must apply the step and its limits.
 */
#include "arrow_pair.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace bellmor::dunmore {
namespace {

QToolButton* MakeArrow(Qt::ArrowType type, const char* name, QWidget* parent) {
  auto* arrow = new QToolButton(parent);
  arrow->setArrowType(type);
  arrow->setObjectName(QString::fromLatin1(name));
  // Holding an arrow down repeats its clicked signal, so PositionChanging is sent again for each
  // repeat.
  arrow->setAutoRepeat(true);
  arrow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  return arrow;
}

}  // namespace

ArrowPair::ArrowPair(QWidget* parent)
    : QWidget(parent),
      m_left(MakeArrow(Qt::LeftArrow, "left", this)),
      m_right(MakeArrow(Qt::RightArrow, "right", this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_left);
  layout->addWidget(m_right);
  connect(m_left, &QToolButton::clicked, this, [this] { emit PositionChanging(+1); });
  connect(m_right, &QToolButton::clicked, this, [this] { emit PositionChanging(-1); });
}

}  // namespace bellmor::dunmore
