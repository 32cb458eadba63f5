/*
 * Wraps one label in a small clickable widget and sends mouse and keyboard activation alike
 * through click(). Whether the button is active is settled once, in the constructor, from the
 * presence of onPressed; label colour, cursor, focus and enabled state all follow from that value.
 */
#include "features/auth/presentation/widgets/CompactTextButton.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>

#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {

CompactTextButton::CompactTextButton(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
  QFont font = appFont(o_.fontSize, o_.fontWeight);
  font.setUnderline(o_.underline);
  const ColorRef color = o_.color;
  const bool active = isActive();
  label_ = new TextView({}, font, [color, active] {
    if (!active) return theme().disabled;
    return color.valueOr(theme().primary);
  }, this);
  label_->setTextKey(o_.textKey);
  if (o_.elide) label_->setElided(true);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 4, 8, 4);
  row->addWidget(label_);
  setEnabled(active);
  setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
  setFocusPolicy(active ? Qt::StrongFocus : Qt::NoFocus);
  // Maximum keeps a layout from stretching the button past its caption; an eliding one uses
  // Preferred so that it can also be squeezed narrower.
  setSizePolicy(o_.elide ? QSizePolicy::Preferred : QSizePolicy::Maximum, QSizePolicy::Maximum);
}

void CompactTextButton::click() {
  if (o_.onPressed) o_.onPressed();
}

void CompactTextButton::mousePressEvent(QMouseEvent* e) {
  pressed_ = e->button() == Qt::LeftButton;
}

// A click needs both press and release of the left button here; releasing outside cancels it. The
// flag is cleared in either case, so no press carries over to a later release.
void CompactTextButton::mouseReleaseEvent(QMouseEvent* e) {
  const bool inside = rect().contains(e->position().toPoint());
  if (std::exchange(pressed_, false) && inside && e->button() == Qt::LeftButton) click();
}

void CompactTextButton::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    click();
    return;
  }
  QWidget::keyPressEvent(e);
}

}  // namespace tenvora
