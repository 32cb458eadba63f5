#include "core/ui/cards/InfoChip.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "core/ui/keyboard/FocusRing.h"
#include "core/ui/text/TextRefresh.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/Shapes.h"

namespace tenvora {
namespace {
constexpr qreal kLabelGap = 4;  // between "label:" and the value
// The label's room: its whole text, unless the value would keep less than this share of the chip.
constexpr qreal kValueShareKept = 0.5;

qreal labelAdvance(const QFont& font, const QString& label) { return QFontMetricsF(font).horizontalAdvance(label) + 2; }
}  // namespace

InfoChip::InfoChip(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
  setAttribute(Qt::WA_TranslucentBackground);
  if (o_.onTap) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
  }
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
  if (o_.text.followsLanguage() || o_.label.followsLanguage()) onTextRefresh(this, [this] {
    updateGeometry();
    update();
  });
}

QString InfoChip::shownLabel() const { return o_.label.isEmpty() ? QString() : o_.label.text() + ":"; }
QFont InfoChip::textFontFor() const { return appFont(o_.fontSize, o_.fontWeight); }
QFont InfoChip::labelFont() const { return appFont(o_.fontSize - 1, 600); }

qreal InfoChip::textLeft() const {
  return o_.tabLayout ? o_.iconSize + 8 + o_.gap : boxWidth() + o_.gap + 4;
}

QColor InfoChip::resolvedTextColor() const {
  if (o_.textColor) return o_.textColor();
  return o_.emphasised ? theme().onSurface : withOpacity(theme().onSurface, 0.8);
}

QSize InfoChip::sizeHint() const {
  const QFontMetricsF fm(textFontFor());
  qreal w = textLeft() + fm.horizontalAdvance(o_.text.text()) + o_.textPadding.right() + 2;
  if (!o_.label.isEmpty()) w += labelAdvance(labelFont(), shownLabel()) + kLabelGap;
  const qreal h = fm.height() + o_.textPadding.top() + o_.textPadding.bottom();
  return {int(std::ceil(w + o_.padding.left() + o_.padding.right())),
          int(std::ceil(h + o_.padding.top() + o_.padding.bottom()))};
}

QSize InfoChip::minimumSizeHint() const { return {int(textLeft() + 24), sizeHint().height()}; }

void InfoChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF area = QRectF(rect()).marginsRemoved(QMarginsF(o_.padding));
  const QColor background = o_.backgroundColor.valueOr(chipSurfaceColor());
  const CornerRadii chipCorners = CornerRadii::sides(o_.leftRadius, o_.rightRadius);
  if (o_.tabLayout) p.fillPath(roundedPath(area, chipCorners), background);

  // The icon box: full height in the tab layout, pinned to the left edge.
  const QRectF box(area.left(), area.top(), boxWidth(), area.height());
  const QColor boxFill = o_.iconTint ? withOpacity(o_.iconTint(), 0.2) : withOpacity(background, 0.05);
  p.fillPath(roundedPath(box, CornerRadii::left(o_.leftRadius)), boxFill);
  const QColor iconColor = o_.iconColor.valueOr(withOpacity(theme().onSurface, 0.5));
  paintIcon(p, QRectF(box.left() + 3, box.center().y() - o_.iconSize / 2.0, o_.iconSize, o_.iconSize), o_.icon,
            iconColor, layoutDirection());

  QRectF text = area.adjusted(textLeft(), o_.textPadding.top(), -o_.textPadding.right(), -o_.textPadding.bottom());
  if (!o_.label.isEmpty()) {
    p.setFont(labelFont());
    p.setPen(withOpacity(theme().onSurface, 0.6));
    // The label is cut to its share only when label and value cannot both be whole: a short value
    // ("Not set") leaves a long label ("Business:") more than that share.
    const qreal wholeLabel = labelAdvance(labelFont(), shownLabel());
    const qreal value = QFontMetricsF(textFontFor()).horizontalAdvance(o_.text.text());
    const qreal labelWidth =
        std::min(wholeLabel, std::max(text.width() * (1 - kValueShareKept), text.width() - kLabelGap - value));
    p.drawText(QRectF(text.left(), text.top(), labelWidth, text.height()), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(p.font()).elidedText(shownLabel(), Qt::ElideRight, labelWidth));
    text.setLeft(text.left() + labelWidth + kLabelGap);
  }
  p.setFont(textFontFor());
  p.setPen(resolvedTextColor());
  if (o_.multiLine) {
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, o_.text.text());
  } else {
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(p.font()).elidedText(o_.text.text(), Qt::ElideRight, text.width()));
  }
  if (o_.borderColor && o_.tabLayout) {
    p.setPen(QPen(o_.borderColor(), 1.2));
    p.setBrush(Qt::NoBrush);
    if (o_.borderOnSides) {
      p.drawPath(roundedPath(area.adjusted(0.6, 0.6, -0.6, -0.6), chipCorners));
    } else {
      p.drawLine(QPointF(area.left() + o_.leftRadius, area.bottom() - 0.6),
                 QPointF(area.right() - o_.rightRadius, area.bottom() - 0.6));
    }
  }
  if (hasFocus()) paintFocusRing(p, area, std::max(o_.leftRadius, o_.rightRadius));
}

void InfoChip::mouseReleaseEvent(QMouseEvent* e) {
  if (o_.onTap && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) o_.onTap();
}

void InfoChip::keyPressEvent(QKeyEvent* e) {
  if (o_.onTap && isTapKey(e)) o_.onTap();
  else QWidget::keyPressEvent(e);
}

}  // namespace tenvora
