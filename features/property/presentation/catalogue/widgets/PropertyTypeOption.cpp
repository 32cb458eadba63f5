/*
 * Paints a selectable tile by hand: an icon box, a label of up to two lines and a check circle.
 * Selection and hover both make the tile active, which sets its colours, while the check mark
 * follows only the animated checkProgress_. Mouse and keyboard input ends in onTap and leaves the
 * selection alone; the owner answers through setSelected, which starts the animation. Positions
 * are worked out from left to right and mirrored for right-to-left layouts.
 */
#include "features/property/presentation/catalogue/widgets/PropertyTypeOption.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/PropertyTypeColor.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {
namespace {

constexpr int kPad = 8;
constexpr int kIconBox = 32;
constexpr int kIconSize = 20;
constexpr int kCircle = 16;
constexpr int kGap = 8;
constexpr int kCheckMs = 100;
// What the type colour falls back to for a key that names no type.
const QColor kUnknownTypeBlue(0x21, 0x96, 0xF3);

// Up to two lines of the label, the second elided.
QStringList labelLines(const QString& text, const QFont& font, int width) {
  QStringList lines;
  // Without room for text there are no lines, and the caller then draws no label.
  if (width <= 0) return lines;
  QTextLayout layout(text, font);
  layout.beginLayout();
  QTextLine first = layout.createLine();
  if (!first.isValid()) {
    layout.endLayout();
    return lines;
  }
  first.setLineWidth(width);
  // The layout decides where the first line ends; what follows is handled as plain text. If
  // "Office building" wraps after the first word, the lines are "Office" and "building", and
  // trimming drops the space at the break.
  const int firstEnd = first.textStart() + first.textLength();
  layout.endLayout();
  lines << text.left(firstEnd).trimmed();
  const QString rest = text.mid(firstEnd).trimmed();
  if (!rest.isEmpty()) lines << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
  return lines;
}

}  // namespace

PropertyTypeOption::PropertyTypeOption(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
  setObjectName("propertyTypeOption_" + o_.typeKey);
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setToolTip(QString());
  // Starts at its end value, so an option created as selected shows the full check without growing
  // it.
  checkProgress_ = o_.selected ? 1.0 : 0.0;
  check_ = new QVariantAnimation(this);
  check_->setDuration(kCheckMs);
  check_->setEasingCurve(QEasingCurve::InOutQuad);
  connect(check_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    checkProgress_ = v.toDouble();
    update();
  });
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
}

void PropertyTypeOption::setSelected(bool selected) {
  if (selected == o_.selected) return;
  o_.selected = selected;
  check_->stop();
  check_->setStartValue(checkProgress_);
  check_->setEndValue(selected ? 1.0 : 0.0);
  check_->start();
  // The colours follow the selected flag, not the progress, so they need a repaint of their own.
  update();
}

QColor PropertyTypeOption::typeColor() const {
  const auto type = parsePropertyType(o_.typeKey);
  return withOpacity(type ? propertyTypeColor(*type) : kUnknownTypeBlue, 0.7);
}

QColor PropertyTypeOption::iconColor() const {
  return isActive() ? typeColor() : withOpacity(theme().onSurface, 0.7);
}
QColor PropertyTypeOption::labelColor() const { return isActive() ? theme().primaryColor : theme().onSurface; }
QColor PropertyTypeOption::borderColor() const {
  return isActive() ? withOpacity(theme().primaryColor, 0.3) : QColor(Qt::transparent);
}
QColor PropertyTypeOption::circleColor() const { return isActive() ? theme().primaryColor : theme().hint; }

// Measured in bold, as paintEvent draws it. A label 100 wide gives 16 + 32 + 8 + 100 + 8 + 16 =
// 180; a label over 160 counts as 160 and is left to wrap. The height has room for two lines.
QSize PropertyTypeOption::sizeHint() const {
  QFont bold = font();
  bold.setBold(true);
  const int text = QFontMetrics(bold).horizontalAdvance(o_.label);
  const int lineH = QFontMetrics(bold).height();
  return {kPad * 2 + kIconBox + kGap + std::min(text, 160) + kGap + kCircle, std::max(kIconBox, lineH * 2) + kPad * 2};
}
// Leaves 24 for the label: 16 + 32 + 16 + 16 + 24 = 104 wide, and 48 high.
QSize PropertyTypeOption::minimumSizeHint() const { return {kPad * 2 + kIconBox + kGap * 2 + kCircle + 24, kIconBox + kPad * 2}; }

void PropertyTypeOption::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Inset by half a pixel so that the one-pixel border lies wholly inside the widget.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath tile;
  tile.addRoundedRect(box, 16, 16);
  p.fillPath(tile, pageBackgroundColor());
  if (pressed_) p.fillPath(tile, withOpacity(theme().primaryColor, 0.2));
  if (isActive()) {
    p.setPen(QPen(borderColor(), 1));
    p.drawPath(tile);
  }
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  // Flips a rectangle across the tile's width in right-to-left layouts: in a tile 200 wide, the
  // icon box from 8 to 40 moves to 160 to 192.
  const auto mirror = [&](QRectF r) {
    if (rtl) r.moveLeft(width() - r.right());
    return r;
  };
  // Icon in its small box.
  const QRectF iconBox = mirror(QRectF(kPad, (height() - kIconBox) / 2.0, kIconBox, kIconBox));
  QPainterPath iconPath;
  iconPath.addRoundedRect(iconBox, 12, 12);
  p.fillPath(iconPath, theme().surface);
  const QRectF glyph(iconBox.center().x() - kIconSize / 2.0, iconBox.center().y() - kIconSize / 2.0, kIconSize, kIconSize);
  paintIcon(p, glyph, o_.icon, iconColor(), layoutDirection());
  // Check circle at the far end.
  const QRectF circle = mirror(QRectF(width() - kPad - kCircle, (height() - kCircle) / 2.0, kCircle, kCircle));
  p.setPen(QPen(circleColor(), 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(circle.adjusted(0.75, 0.75, -0.75, -0.75));
  if (checkProgress_ > 0) {
    // Grows from the circle's centre: 6 wide at half progress, 12 when complete.
    const double s = 12 * checkProgress_;
    const QRectF mark(circle.center().x() - s / 2, circle.center().y() - s / 2, s, s);
    paintIcon(p, mark, icons::check(), theme().primaryColor, layoutDirection());
  }
  // Label between them, at most two lines.
  QFont bold = font();
  bold.setBold(true);
  p.setFont(bold);
  p.setPen(labelColor());
  const int textLeft = kPad + kIconBox + kGap;
  // What remains after the icon side (48) and the circle side (32): a tile 180 wide leaves 100,
  // matching sizeHint.
  const int textWidth = width() - textLeft - kGap - kCircle - kPad;
  const QStringList lines = labelLines(o_.label, bold, textWidth);
  const int lineH = QFontMetrics(bold).height();
  // Centres the lines as one block: two lines of 17 in a height of 50 start at 8.
  double y = (height() - lineH * lines.size()) / 2.0;
  for (const QString& line : lines) {
    const QRectF r = mirror(QRectF(textLeft, y, textWidth, lineH));
    p.drawText(r, (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, line);
    y += lineH;
  }
}

void PropertyTypeOption::enterEvent(QEnterEvent* e) {
  QWidget::enterEvent(e);
  hovered_ = true;
  update();
}

void PropertyTypeOption::leaveEvent(QEvent* e) {
  QWidget::leaveEvent(e);
  hovered_ = false;
  // A release after this does nothing until a new press comes.
  pressed_ = false;
  update();
}

void PropertyTypeOption::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  pressed_ = true;
  update();
}

void PropertyTypeOption::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(e);
  pressed_ = false;
  update();
  // A tap needs both press and release inside the tile. The callback runs last, when pressed_ is
  // already cleared, and no member is touched after it.
  if (rect().contains(e->position().toPoint()) && o_.onTap) o_.onTap();
}

void PropertyTypeOption::keyPressEvent(QKeyEvent* e) {
  // Without onTap these keys go to the base class like any other key.
  if ((e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && o_.onTap) {
    o_.onTap();
    return;
  }
  QWidget::keyPressEvent(e);
}

}  // namespace tenvora
