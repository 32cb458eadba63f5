/*
 * Places and paints a small disc over its host, driven by two inputs: the pull's progress and
 * whether a refresh runs. Both setters end in place(), which alone decides whether the disc shows
 * and where. While refreshing, a looping animation supplies the spinner's angle and repaints;
 * otherwise the pull sets the arrow's arc. The host's resizes are filtered to keep the disc
 * centred.
 */
#include "core/ui/widgets/RefreshIndicator.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {
namespace {
constexpr int kIndicatorMargin = 4;  // room for the disc's edge
}  // namespace

RefreshIndicator::RefreshIndicator(QWidget* host) : QWidget(host) {
  // The disc lies over the host's content, so mouse input has to pass through it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(kDiameter + 2 * kIndicatorMargin, kDiameter + 2 * kIndicatorMargin);
  spin_ = new QVariantAnimation(this);
  spin_->setStartValue(0.0);
  spin_->setEndValue(360.0);
  spin_->setDuration(kSpinMs);
  // -1 loops without end, until setRefreshing(false) stops it.
  spin_->setLoopCount(-1);
  connect(spin_, &QVariantAnimation::valueChanged, this, [this] { update(); });
  if (host) host->installEventFilter(this);
  hide();
}

void RefreshIndicator::setPull(qreal progress) {
  pull_ = std::clamp(progress, 0.0, 1.0);
  place();
}

void RefreshIndicator::setRefreshing(bool on) {
  refreshing_ = on;
  if (on) {
    // A full pull puts the spinner at its resting place, even when the refresh began without a
    // drag.
    pull_ = 1;
    spin_->start();
  } else {
    pull_ = 0;
    spin_->stop();
  }
  place();
}

// Comes down from above the host's top edge with the pull and rests kRestOffset below it.
void RefreshIndicator::place() {
  QWidget* host = parentWidget();
  const bool shown = host && (refreshing_ || pull_ > 0);
  if (!shown) {
    hide();
    return;
  }
  // The widget is 48 high, so pull 0 gives -48, just out of sight, 0.5 gives -4 and 1 gives 40.
  const int top = int(std::lround(-height() + pull_ * (kRestOffset + height())));
  move((host->width() - width()) / 2, top);
  show();
  // Keeps the disc above siblings added to the host after it.
  raise();
  update();
}

void RefreshIndicator::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF disc = QRectF(rect()).adjusted(kIndicatorMargin, kIndicatorMargin, -kIndicatorMargin, -kIndicatorMargin);
  p.setPen(QPen(theme().outlineVariant, 1));
  p.setBrush(cardSurfaceColor());
  p.drawEllipse(disc);
  const QRectF ring = disc.adjusted(10, 10, -10, -10);
  QPen pen(theme().primary, kStroke);
  pen.setCapStyle(Qt::RoundCap);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  if (refreshing_) {
    // Qt counts arc angles counter-clockwise in sixteenths of a degree, so the negated angle turns
    // the spinner clockwise.
    const qreal start = -spin_->currentValue().toReal();
    p.drawArc(ring, int(start * 16), int(-kSpinnerSweep * 16));
    return;
  }
  // The arrow's arc closes with the pull; its head sits at the arc's end.
  const qreal sweep = kArrowSweep * pull_;
  // 90 degrees is the top of the ring. At pull 0.3 the sweep is 90, so the arc ends at 0 degrees,
  // on the right.
  const qreal startDeg = 90;
  p.drawArc(ring, int(startDeg * 16), int(-sweep * 16));
  const qreal endRad = (startDeg - sweep) * M_PI / 180.0;
  const QPointF c = ring.center();
  const qreal r = ring.width() / 2;
  // The sine is subtracted because y grows downwards on screen.
  const QPointF tip(c.x() + r * std::cos(endRad), c.y() - r * std::sin(endRad));
  // The head points along the arc (clockwise), its two barbs behind it.
  const QPointF along(std::sin(endRad), std::cos(endRad));
  const QPointF across(std::cos(endRad), -std::sin(endRad));
  const qreal head = 4;
  QPainterPath arrow;
  arrow.moveTo(tip + along * head);
  arrow.lineTo(tip - across * head);
  arrow.lineTo(tip + across * head);
  arrow.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(theme().primary);
  p.drawPath(arrow);
}

bool RefreshIndicator::eventFilter(QObject* watched, QEvent* event) {
  // A hidden disc needs no move here, as place() positions it before showing it.
  if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) place();
  return QWidget::eventFilter(watched, event);
}

}  // namespace tenvora
