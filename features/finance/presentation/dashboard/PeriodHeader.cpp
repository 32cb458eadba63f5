/*
 * A bar that shows a period's label between two round buttons and reports clicks through the
 * callbacks in its options. It does not change the period itself: the owner reacts to a callback
 * and calls setPeriod(), which repaints. Painting and clicking share the same button rectangles,
 * so what is drawn and what responds stay aligned.
 */
#include "features/finance/presentation/dashboard/PeriodHeader.h"

#include <QMouseEvent>
#include <QPainter>

#include "core/ui/icons/UiIcon.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/finance/presentation/dashboard/DashboardColors.h"

namespace tenvora {
namespace {
constexpr qreal kButton = 36;
constexpr qreal kInset = 6;
}  // namespace

PeriodHeader::PeriodHeader(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(48);
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
}

void PeriodHeader::setPeriod(const DateTime& period) {
  period_ = period;
  update();
}

QString PeriodHeader::labelText() const { return o_.label ? o_.label(period_) : QString(); }

// At the fixed height of 48 the button sits (48 - 36) / 2 = 6 from the top, the same as its side
// inset.
QRectF PeriodHeader::previousRect() const { return {kInset, (height() - kButton) / 2, kButton, kButton}; }
QRectF PeriodHeader::nextRect() const { return {width() - kInset - kButton, (height() - kButton) / 2, kButton, kButton}; }

void PeriodHeader::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(surfaceColorOf());
  p.drawRoundedRect(QRectF(rect()), 16, 16);
  const QColor primary = theme().primaryColor;
  for (const auto& [r, dir] : {std::pair{previousRect(), Qt::RightToLeft}, std::pair{nextRect(), Qt::LeftToRight}}) {
    p.setBrush(withOpacity(primary, 0.1));
    p.drawEllipse(r);
    paintIcon(p, r.adjusted(8, 8, -8, -8), icons::chevronRight(), primary, dir);
  }
  const QFont font = appFont(16, 600);
  p.setFont(font);
  p.setPen(theme().onSurface);
  // Leaves 8 pixels beside each button: a width of 300 gives a label from 50 to 250.
  const QRectF label(previousRect().right() + 8, 0, nextRect().left() - previousRect().right() - 16, height());
  p.drawText(label, Qt::AlignCenter, QFontMetrics(font).elidedText(labelText(), Qt::ElideRight, int(label.width())));
}

void PeriodHeader::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const QPointF at = e->position();
  if (previousRect().contains(at)) {
    o_.onPrevious();
  } else if (nextRect().contains(at)) {
    o_.onNext();
  } else if (rect().contains(at.toPoint())) {
    o_.onTap();
  }
}

}  // namespace tenvora
