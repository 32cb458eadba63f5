/*
 * Paints a value beside an icon tab inside one rounded shape, with a width measured from the text.
 * A changed value is measured and painted again and replays the entrance animation, which also
 * plays on the first show.
 */
#include "core/ui/stats/CountBadge.h"

#include <QPainter>

#include "core/ui/motion/EntranceAnimation.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/Shapes.h"

namespace tenvora {
namespace {
constexpr int kTabWidth = 22, kIconSize = 16;
// The left padding covers the 22 wide tab and a gap of 4 before the text.
constexpr int kPadLeft = 26, kPadRight = 8, kPadV = 4;
QFont valueFont() { return appFont(13, 600); }
}  // namespace

CountBadge::CountBadge(StatItem item, QString value, qreal leftRadius, qreal rightRadius, QWidget* parent)
    : QWidget(parent), item_(std::move(item)), value_(std::move(value)), leftRadius_(leftRadius),
      rightRadius_(rightRadius) {
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  entrance_ = new EntranceAnimation(this);
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
}

void CountBadge::setValue(const QString& value) {
  // An equal value returns early, so repeated updates do not replay the animation.
  if (value == value_) return;
  value_ = value;
  updateGeometry();
  update();
  entrance_->play();
}

QSize CountBadge::sizeHint() const {
  const QFontMetrics fm(valueFont());
  // The height is 25: 13 * 1.2 is cut to 15, plus 8 of padding and 2 more.
  return {kPadLeft + fm.horizontalAdvance(value_) + kPadRight, int(13 * 1.2) + 2 * kPadV + 2};
}

// Leaves 8 for the text, so a layout may squeeze the badge to 42 wide; the value is then elided in
// paintEvent.
QSize CountBadge::minimumSizeHint() const { return {kPadLeft + kPadRight + 8, sizeHint().height()}; }

void CountBadge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box(rect());
  const QPainterPath shape = roundedPath(box, CornerRadii::sides(leftRadius_, rightRadius_));
  // The clip also holds for the tab and icon painted later, keeping them within the rounded
  // corners.
  p.setClipPath(shape);
  p.fillPath(shape, chipSurfaceColor());
  p.setFont(valueFont());
  p.setPen(withOpacity(theme().onSurface, 0.8));
  const QRectF text = box.adjusted(kPadLeft, kPadV, -kPadRight, -kPadV);
  p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
             p.fontMetrics().elidedText(value_, Qt::ElideRight, int(text.width())));
  const QRectF tab(0, 0, kTabWidth, box.height());
  p.fillPath(roundedPath(tab, CornerRadii::left(leftRadius_)), panelFillColor());
  paintIcon(p, QRectF((kTabWidth - kIconSize) / 2.0, (box.height() - kIconSize) / 2.0, kIconSize, kIconSize),
            item_.icon, withOpacity(contrastForegroundColor(), 0.5));
}

void CountBadge::showEvent(QShowEvent*) {
  // Hiding and showing the badge again does not replay the entrance.
  if (shownOnce_) return;
  shownOnce_ = true;
  entrance_->play();
}

}  // namespace tenvora
