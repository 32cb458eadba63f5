/*
 * Paints a stat card by hand and computes the height that painting needs. Width decides between a
 * compact and a regular form, and sizeHint() and paintEvent() must use the same row heights in
 * both. Setters store the new value and ask for a repaint; a new layout is requested only when the
 * height changes, through the bar appearing or going, or the form switching.
 */
#include "features/finance/presentation/dashboard/ExpenseStatCard.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "core/l10n/Translate.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/finance/presentation/dashboard/DashboardColors.h"

namespace tenvora {
namespace {
constexpr int kPad = 14;
constexpr qreal kRadius = 24;
}  // namespace

ExpenseStatCard::ExpenseStatCard(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
  if (o_.onTap) setCursor(Qt::PointingHandCursor);
  // Theme colours are read while painting, so a repaint is enough to follow a new theme.
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
}

void ExpenseStatCard::setValueText(const QString& text) {
  value_ = text;
  update();
}

// Going from 3 to 7 only repaints; going from no count to 3 adds the bar's row and so needs a new
// layout.
void ExpenseStatCard::setCount(std::optional<int> count) {
  const bool barChanged = o_.count.has_value() != count.has_value();
  o_.count = count;
  if (barChanged) updateGeometry();
  update();
}

// A count of 10 gives 0.4, 40 is held at 1 and a negative count at 0.
std::optional<double> ExpenseStatCard::progress() const {
  if (!o_.count) return std::nullopt;
  return std::clamp(double(*o_.count) / kFullAt, 0.0, 1.0);
}

QSize ExpenseStatCard::sizeHint() const {
  // The same rows as paintEvent lays out: icon box, value, optional bar, title.
  const bool compact = width() > 0 && width() < kCompactBelow;
  hintedCompact_ = compact;
  // Without a count this is 132 in the regular form (14 + 40 + 8 + 32 + 4 + 20 + 14) and 116 in
  // the compact one; the bar with its gap adds 14 or 12.
  int h = kPad + (compact ? 32 : 40) + 8 + (compact ? 26 : 32) + 4 + (compact ? 18 : 20) + kPad;
  if (o_.count) h += (compact ? 6 : 8) + 6;
  return {180, h};
}

void ExpenseStatCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool compact = isCompact();
  // The half-pixel inset keeps the 1-wide border inside the widget instead of cut at its edge.
  const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(o_.bordered ? QPen(withOpacity(o_.borderColor.value_or(o_.accent), 0.2), 1) : Qt::NoPen);
  p.setBrush(surfaceColorOf());
  p.drawRoundedRect(card, kRadius, kRadius);

  const QColor text = theme().onSurface;
  const int iconSize = compact ? 20 : 24;
  // 20 + 12 = 32 or 24 + 16 = 40, the icon row's height in sizeHint().
  const int box = iconSize + (compact ? 12 : 16);
  QRectF iconBox(kPad, kPad, box, box);
  p.setPen(Qt::NoPen);
  p.setBrush(withOpacity(o_.accent, 0.12));
  p.drawRoundedRect(iconBox, 12, 12);
  paintIcon(p, QRectF(iconBox.center() - QPointF(iconSize / 2.0, iconSize / 2.0), QSizeF(iconSize, iconSize)), o_.icon,
            o_.accent);
  if (o_.onTap) {
    const int arrow = compact ? 12 : 14;
    const QRectF a(width() - kPad - arrow, kPad + (box - arrow) / 2.0, arrow, arrow);
    paintIcon(p, a, icons::chevronRight(), withOpacity(o_.accent, 0.7), layoutDirection());
  }

  qreal y = kPad + box + 8;
  QFont valueFont = appFont(compact ? 20 : 24, 700);
  valueFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
  p.setFont(valueFont);
  p.setPen(o_.valueColor.value_or(withOpacity(text, 0.7)));
  const qreal valueH = compact ? 26 : 32;
  const QRectF valueRect(kPad, y, width() - 2 * kPad, valueH);
  p.drawText(valueRect, Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetrics(valueFont).elidedText(value_, Qt::ElideRight, int(valueRect.width())));
  y += valueH + 4;

  // Without a count the row is left out and the title moves up. A count of 0 still draws the empty
  // track.
  if (const auto share = progress()) {
    const qreal barH = compact ? 6 : 8;
    const QRectF track(kPad, y, width() - 2 * kPad, barH);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(o_.accent, 0.12));
    p.drawRoundedRect(track, barH / 2, barH / 2);
    if (*share > 0) {
      p.setBrush(o_.accent);
      p.drawRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * *share, barH)), barH / 2, barH / 2);
    }
    y += barH + 6;
  }

  QFont titleFont = appFont(compact ? 13 : 14, 600);
  titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
  p.setFont(titleFont);
  p.setPen(withOpacity(text, 0.5));
  const QRectF titleRect(kPad, y, width() - 2 * kPad, compact ? 18 : 20);
  p.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetrics(titleFont).elidedText(translate(o_.titleKey), Qt::ElideRight, int(titleRect.width())));
}

void ExpenseStatCard::resizeEvent(QResizeEvent*) {
  // The height follows the form: a card first laid out narrow must grow once it is wide, and back.
  const bool compact = width() > 0 && width() < kCompactBelow;
  // Crossing 150 makes the last hint wrong: from 140 to 200 wide, a card without a count needs 132
  // instead of 116. If no hint was given yet, there is nothing to correct.
  if (hintedCompact_ && *hintedCompact_ != compact) updateGeometry();
}

void ExpenseStatCard::mouseReleaseEvent(QMouseEvent* e) {
  // Acts on release, so moving off the card before letting go cancels the tap.
  if (o_.onTap && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) o_.onTap();
  else QWidget::mouseReleaseEvent(e);
}

}  // namespace tenvora
