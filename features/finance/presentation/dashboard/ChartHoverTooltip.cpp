#include "features/finance/presentation/dashboard/ChartHoverTooltip.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

#include "core/ui/theme/Fonts.h"

namespace tenvora {
namespace {
constexpr int kPadding = 8;
constexpr int kEntryGap = 6;
constexpr int kLift = 10;  // between the box and the highest point (or the month's column)
// The month names are white, so the box stays dark in either theme.
const QColor kBackground(0x37, 0x47, 0x4F, 235);

QFont monthFont() { return appFont(12, 700); }
QFont amountFont() { return appFont(12, 600); }
}  // namespace

ChartHoverTooltip::ChartHoverTooltip(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  hide();
}

QSize ChartHoverTooltip::sizeHint() const {
  const QFontMetrics month(monthFont()), amount(amountFont());
  int width = 0;
  for (const auto& e : entries_)
    width = std::max({width, month.horizontalAdvance(e.month), amount.horizontalAdvance(e.amount)});
  const int rows = int(entries_.size());
  const int height = rows * (month.height() + amount.height()) + std::max(0, rows - 1) * kEntryGap;
  return {width + 2 * kPadding, height + 2 * kPadding};
}

void ChartHoverTooltip::showEntries(std::vector<ChartTooltipEntry> entries, QPoint anchor) {
  entries_ = std::move(entries);
  if (entries_.empty()) {
    hide();
    return;
  }
  const QSize size = sizeHint();
  QRect box(QPoint(anchor.x() - size.width() / 2, anchor.y() - kLift - size.height()), size);
  if (parentWidget()) {
    const QRect room = parentWidget()->rect();
    // No room above: beside the month instead, right of it unless that runs out, so the box covers none of
    // the month's points (pushed down it would sit on the lower ones).
    if (box.top() < 0) {
      const bool right = anchor.x() + kLift + size.width() <= room.width() || anchor.x() < room.width() / 2;
      box.moveLeft(right ? anchor.x() + kLift : anchor.x() - kLift - size.width());
      box.moveTop(anchor.y() - size.height() / 2);
    }
    box.moveLeft(std::clamp(box.left(), 0, std::max(0, room.width() - size.width())));
    box.moveTop(std::clamp(box.top(), 0, std::max(0, room.height() - size.height())));
  }
  setGeometry(box);
  show();
  raise();
  update();
}

void ChartHoverTooltip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(kBackground);
  p.drawRoundedRect(QRectF(rect()), 8, 8);
  const QFontMetrics month(monthFont()), amount(amountFont());
  int y = kPadding;
  for (const auto& e : entries_) {
    p.setFont(monthFont());
    p.setPen(Qt::white);
    p.drawText(QRect(0, y, width(), month.height()), Qt::AlignHCenter | Qt::AlignVCenter, e.month);
    y += month.height();
    p.setFont(amountFont());
    p.setPen(e.color);
    p.drawText(QRect(0, y, width(), amount.height()), Qt::AlignHCenter | Qt::AlignVCenter, e.amount);
    y += amount.height() + kEntryGap;
  }
}

}  // namespace tenvora
