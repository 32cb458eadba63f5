/*
 * Draws counts as coloured ring sections and enlarges the one being touched. New slices and
 * pointer changes both go through changeTo, which takes a target layout and starts a blend from
 * what is on screen; paintEvent draws that blend, while sectionAt tests against the target. Both
 * get their angles from one helper, in Qt's degrees counter-clockwise from the right. A second
 * animation holds the opacity of the centre.
 */
#include "features/finance/presentation/dashboard/OccupancyRing.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include "core/l10n/Translate.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/finance/presentation/dashboard/DashboardColors.h"

namespace tenvora {
namespace {
constexpr double kHole = PropertyChartSections::kHoleRadius;
constexpr double kSpacing = 2.0;
}  // namespace

OccupancyRing::OccupancyRing(QWidget* parent) : QWidget(parent), badgeBackground_(surfaceColorOf()) {
  setMouseTracking(true);
  setMinimumHeight(268);
  change_.setParent(this);
  change_.setDuration(int(kRingSectionChange.count()));
  change_.setStartValue(0.0);
  change_.setEndValue(1.0);
  connect(&change_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
  centreFade_.setParent(this);
  centreFade_.setDuration(int(kRingCentreFade.count()));
  // Start and end are both 1 so that centreOpacity() reads fully opaque until the first touch sets
  // a real range.
  centreFade_.setStartValue(1.0);
  centreFade_.setEndValue(1.0);
  centreFade_.setCurrentTime(centreFade_.duration());
  connect(&centreFade_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
}

void OccupancyRing::setSlices(std::vector<ChartSlice> slices) {
  slices_ = std::move(slices);
  changeTo(PropertyChartSections::buildSections(slices_, touched_));
}

void OccupancyRing::changeTo(std::vector<RingSection> sections) {
  // Taken before sections_ is replaced and the animation stopped, because shownSections() reads
  // both; an interrupted change then carries on from its halfway look instead of jumping.
  std::vector<RingSection> drawn = shownSections();
  sections_ = std::move(sections);
  change_.stop();
  // A first drawing, or one of another number of slices, has nothing to move from.
  if (drawn.size() != sections_.size()) {
    from_ = sections_;
    change_.setCurrentTime(change_.duration());
  } else {
    from_ = std::move(drawn);
    change_.start();
  }
  update();
}

std::vector<RingSection> OccupancyRing::shownSections() const {
  if (from_.size() != sections_.size()) return sections_;
  const qreal t = change_.currentValue().toReal();
  // Value, radius and badge offset are blended; the other fields come from the target at once. At
  // t = 0.5 a value going from 2 to 6 is drawn as 4.
  std::vector<RingSection> out = sections_;
  for (size_t i = 0; i < out.size(); ++i) {
    out[i].value = from_[i].value + (sections_[i].value - from_[i].value) * t;
    out[i].radius = from_[i].radius + (sections_[i].radius - from_[i].radius) * t;
    out[i].badgeOffset = from_[i].badgeOffset + (sections_[i].badgeOffset - from_[i].badgeOffset) * t;
  }
  return out;
}

void OccupancyRing::setCentre(std::function<void(QPainter&, const QRectF&)> paintCentre) {
  centre_ = std::move(paintCentre);
  update();
}

void OccupancyRing::setBadgeStyle(QColor background, double shadowAlpha) {
  badgeBackground_ = background;
  shadowAlpha_ = shadowAlpha;
  update();
}

void OccupancyRing::setTouched(int index) {
  // Mouse moves inside one section end here; otherwise each would restart the change.
  if (index == touched_) return;
  const bool wasTouched = touched_ >= 0;
  touched_ = index;
  changeTo(PropertyChartSections::buildSections(slices_, touched_));
  // Going straight from one section to another leaves the fade alone. The present opacity is read
  // before the animation is altered, so a fade reversed at 0.4 climbs from 0.4 back to 1.
  if (wasTouched != (touched_ >= 0)) {
    const qreal now = centreOpacity();
    centreFade_.stop();
    centreFade_.setStartValue(now);
    centreFade_.setEndValue(touched_ >= 0 ? 0.0 : 1.0);
    centreFade_.start();
  }
}

// Gives each section its share of 360 degrees, negative because Qt counts clockwise spans as
// negative. Values 1 and 3 give (90, -90) and (0, -270). A total of zero gives zero spans, which
// arc drawing and hit testing skip.
std::vector<std::pair<double, double>> OccupancyRing::angles(const std::vector<RingSection>& sections) {
  double total = 0.0;
  for (const auto& s : sections) total += s.value;
  std::vector<std::pair<double, double>> out;
  double start = 90.0;  // from the top, clockwise
  for (const auto& s : sections) {
    const double span = total > 0 ? s.value / total * 360.0 : 0.0;
    out.emplace_back(start, -span);
    start -= span;
  }
  return out;
}

// Uses the target sections, not the blended ones, so the answer for a point holds still while a
// change is animated.
int OccupancyRing::sectionAt(const QPointF& point) const {
  const QPointF c = QRectF(rect()).center();
  const QPointF d = point - c;
  const double r = std::hypot(d.x(), d.y());
  double a = qRadiansToDegrees(std::atan2(-d.y(), d.x()));  // counter-clockwise from the right
  const auto spans = angles(sections_);
  for (size_t i = 0; i < sections_.size(); ++i) {
    if (r < kHole || r > kHole + sections_[i].radius || spans[i].second == 0.0) continue;
    // Clockwise distance from the section's start angle.
    double along = std::fmod(spans[i].first - a + 720.0, 360.0);
    // The added 720 keeps fmod's operand positive, so the distance lies between 0 and 360. For
    // values 1 and 3, a point straight below has a = -90: it is 180 past the first start, beyond
    // its span of 90, and 90 past the second, within its 270.
    if (along <= -spans[i].second) return sections_[i].index;
  }
  return -1;
}

void OccupancyRing::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF c = QRectF(rect()).center();
  const std::vector<RingSection> shown = shownSections();
  const auto spans = angles(shown);
  for (size_t i = 0; i < shown.size(); ++i) {
    if (spans[i].second == 0.0) continue;
    const double outer = kHole + shown[i].radius;
    QPainterPath path;
    const QRectF outerRect(c.x() - outer, c.y() - outer, 2 * outer, 2 * outer);
    const QRectF innerRect(c.x() - kHole, c.y() - kHole, 2 * kHole, 2 * kHole);
    path.arcMoveTo(outerRect, spans[i].first);
    path.arcTo(outerRect, spans[i].first, spans[i].second);
    path.arcTo(innerRect, spans[i].first + spans[i].second, -spans[i].second);
    path.closeSubpath();
    // The outline in the surface colour looks like a gap between neighbours; a lone section goes
    // without, as it would show a seam at the top.
    p.setPen(shown.size() > 1 ? QPen(surfaceColorOf(), kSpacing) : Qt::NoPen);
    p.setBrush(shown[i].color);
    p.drawPath(path);
  }
  if (centreOpacity() > 0 && centre_) {
    p.save();
    p.setOpacity(centreOpacity());
    centre_(p, QRectF(c.x() - kHole, c.y() - kHole, 2 * kHole, 2 * kHole));
    p.restore();
  }

  // Badges on each section's middle line.
  for (size_t i = 0; i < shown.size(); ++i) {
    const RingSection& s = shown[i];
    if (!s.hasBadge) continue;
    const double mid = qDegreesToRadians(spans[i].first + spans[i].second / 2);
    // badgeOffset is a fraction of the section's thickness: 0 is the hole's edge, 1 the outer
    // edge. The sine is negated because widget y grows downwards.
    const double distance = kHole + s.badgeOffset * s.radius;
    const QPointF at = c + QPointF(std::cos(mid) * distance, -std::sin(mid) * distance);
    const QString count = QString::number(s.count);
    const QFont countFont = appFont(16, 700);
    if (!s.touched) {
      p.setFont(countFont);
      p.setPen(s.color);
      p.drawText(QRectF(at.x() - 30, at.y() - 12, 60, 24), Qt::AlignCenter, count);
      continue;
    }
    const QString caption = translate(slices_[size_t(s.index)].captionKey);
    const QFont captionFont = appFont(10, 400);
    const QFontMetricsF cm(countFont), tm(captionFont);
    const double w = std::max(cm.horizontalAdvance(count), tm.horizontalAdvance(caption)) + 16;
    const double h = cm.height() + tm.height() + 8;
    const QRectF box(at.x() - w / 2, at.y() - h / 2, w, h);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, int(255 * shadowAlpha_)));
    p.drawRoundedRect(box.translated(0, 2).adjusted(-1, -1, 1, 1), 8, 8);
    p.setPen(QPen(s.color, 2));
    p.setBrush(badgeBackground_);
    p.drawRoundedRect(box, 8, 8);
    p.setFont(countFont);
    p.setPen(s.color);
    p.drawText(QRectF(box.left(), box.top() + 4, w, cm.height()), Qt::AlignCenter, count);
    p.setFont(captionFont);
    p.setPen(theme().onSurface);
    p.drawText(QRectF(box.left(), box.top() + 4 + cm.height(), w, tm.height()), Qt::AlignCenter, caption);
  }
}

void OccupancyRing::mouseMoveEvent(QMouseEvent* e) { setTouched(sectionAt(e->position())); }
void OccupancyRing::mousePressEvent(QMouseEvent* e) { setTouched(sectionAt(e->position())); }
// Releasing ends the touch even over a section; the next move sets it again.
void OccupancyRing::mouseReleaseEvent(QMouseEvent*) { setTouched(-1); }
void OccupancyRing::leaveEvent(QEvent*) { setTouched(-1); }

}  // namespace tenvora
