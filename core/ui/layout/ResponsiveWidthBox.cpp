/*
 * Centres a child in a row and caps its width, working the cap out again from the enclosing
 * window's width whenever the box is resized.
 */
#include "core/ui/layout/ResponsiveWidthBox.h"

#include <QHBoxLayout>

#include "core/calendar/format/WidthClasses.h"

namespace tenvora {

ResponsiveWidthBox::ResponsiveWidthBox(QWidget* child, std::optional<int> maxWidth, QMargins padding, QWidget* parent)
    : QWidget(parent), child_(child), maxWidth_(maxWidth) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(padding);
  row->setSpacing(0);
  row->addStretch(0);
  // The child alone has a stretch factor, so it grows up to its maximum before the spacers share
  // the rest: 1400 wide with a limit of 1200 leaves 100 on each side.
  row->addWidget(child_, 1);
  row->addStretch(0);
  child_->setMaximumWidth(widthLimit());
}

int ResponsiveWidthBox::widthLimit() const {
  const QWidget* w = window();
  const int windowWidth = w && w != this ? w->width() : width();
  return int(responsiveContentMaxWidth(windowWidth, maxWidth_ ? std::optional<double>(*maxWidth_) : std::nullopt));
}

void ResponsiveWidthBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  child_->setMaximumWidth(widthLimit());
}

}  // namespace tenvora
