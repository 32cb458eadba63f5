/*
 * Draws a row of equal segments and keeps the chosen index in o_.selected, which painting, taps
 * and arrow keys share. segmentRect() supplies the geometry for both drawing and hit testing, so a
 * tap lands on the segment seen under the pointer. Taps and keys go through choose(), which
 * reports a change to onChanged; setSelected() moves the same index silently, so an owner can call
 * it from its own state update without starting a loop.
 */
#include "core/ui/buttons/SegmentedToggle.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/ui/keyboard/FocusRing.h"
#include "core/ui/text/TextRefresh.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {
namespace {
constexpr int kHeight = 40;
constexpr int kInset = 3;
constexpr qreal kRadius = 12;
constexpr qreal kFontSize = 13;
constexpr int kSegmentPadding = 16;
}  // namespace

SegmentedToggle::SegmentedToggle(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
  setFocusPolicy(Qt::StrongFocus);
  setEnabled(o_.enabled);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
  // The size hint is measured from the label texts, so new texts need a new layout as well as a
  // repaint.
  onTextRefresh(this, [this] {
    updateGeometry();
    update();
  });
}

void SegmentedToggle::setSelected(int index) {
  if (index < 0 || index >= count() || index == o_.selected) return;
  o_.selected = index;
  update();
}

// Both edges are computed from the full inner width, so rounding never adds up and neighbours meet
// without a gap. With a width of 206 and three segments, inner is 200 and the edges fall at 3, 69,
// 136 and 203, giving widths of 66, 67 and 67.
QRect SegmentedToggle::segmentRect(int index) const {
  if (count() == 0) return {};
  const int inner = width() - 2 * kInset;
  const int left = kInset + inner * index / count();
  const int right = kInset + inner * (index + 1) / count();
  return {left, kInset, right - left, height() - 2 * kInset};
}

QSize SegmentedToggle::sizeHint() const {
  const QFontMetrics metrics(appFont(kFontSize, 600));
  int widest = 0;
  for (const UiString& label : o_.labels) widest = std::max(widest, metrics.horizontalAdvance(label.text()));
  return {2 * kInset + count() * (widest + 2 * kSegmentPadding), kHeight};
}

QSize SegmentedToggle::minimumSizeHint() const { return {2 * kInset + count() * 2 * kSegmentPadding, kHeight}; }

void SegmentedToggle::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(chipSurfaceColor());
  p.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
  const QColor active = isEnabled() ? theme().primary : theme().disabled;
  for (int i = 0; i < count(); ++i) {
    const QRectF segment = segmentRect(i);
    const bool chosen = i == o_.selected;
    if (chosen) {
      p.setPen(Qt::NoPen);
      p.setBrush(active);
      // The radius shrinks by the inset, 12 - 3 = 9, so the chosen segment's corners run parallel
      // to the track's.
      p.drawRoundedRect(segment, kRadius - kInset, kRadius - kInset);
    }
    p.setFont(appFont(kFontSize, chosen ? 700 : 600));
    p.setPen(chosen ? theme().onPrimary : withOpacity(theme().onSurface, 0.75));
    p.drawText(segment.adjusted(4, 0, -4, 0), Qt::AlignCenter,
               p.fontMetrics().elidedText(o_.labels[i].text(), Qt::ElideRight, int(segment.width()) - 8));
  }
  if (hasFocus()) paintFocusRing(p, QRectF(rect()), kRadius);
}

void SegmentedToggle::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  for (int i = 0; i < count(); ++i)
    if (segmentRect(i).contains(event->position().toPoint())) choose(i);
}

void SegmentedToggle::keyPressEvent(QKeyEvent* event) {
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  if (event->key() == Qt::Key_Left) choose(o_.selected + (rtl ? 1 : -1));
  else if (event->key() == Qt::Key_Right) choose(o_.selected + (rtl ? -1 : 1));
  else QWidget::keyPressEvent(event);
}

void SegmentedToggle::choose(int index) {
  // An index outside the row is dropped, so an arrow key at either end does nothing instead of
  // wrapping round.
  if (!isEnabled() || index < 0 || index >= count() || index == o_.selected) return;
  // Stored before the callback runs, so onChanged already sees the new value in selected().
  o_.selected = index;
  update();
  if (o_.onChanged) o_.onChanged(index);
}

}  // namespace tenvora
