/*
 * Draws the breadcrumb trail's chips and the chevrons between them. A chip's route path picks its
 * glyph and level colour, and its label comes from shownLabel(), which the size hint, the
 * accessible name and the painting share so that they agree. Colours are read from the theme at
 * paint time, so a theme change needs a repaint and no stored state. A text refresh can alter the
 * width as well, so it also asks for a new layout.
 */
#include "core/ui/appbar/BreadcrumbChip.h"

#include "core/l10n/Translate.h"

#include <QPainter>
#include <QPainterPath>

#include "core/calendar/format/ThemeColors.h"
#include "core/ui/assets/ControlAssets.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/Shapes.h"
#include "core/ui/text/TextRefresh.h"

namespace tenvora {
namespace {

constexpr int kChipHeight = 30;
// 26 in all. The 16 pixel glyph is centred in it when painted, which leaves 5 on either side.
constexpr int kIconBoxWidth = 16 + 2 * 4 + 2;
constexpr int kGap = 6;
constexpr int kTrailing = 8;
constexpr int kMaxLabelWidth = 180;

QFont labelFont() { return appFont(13, 600); }
Brightness brightness() { return theme().dark ? Brightness::dark : Brightness::light; }
QColor textColor() { return theme().onSurface; }

}  // namespace

// Paths are compared whole: "/rooms" gets its own glyph and colour, while "/rooms/5" falls through
// to the last line.
BreadcrumbLevel breadcrumbLevel(const QString& routePath) {
  if (routePath == "/home") return {icons::levelHome(), std::nullopt};
  if (routePath == "/buildings") return {icons::levelBuilding(), QColor(0x5D, 0x40, 0x37)};
  if (routePath == "/floors") return {icons::levelFloor(), QColor(0x30, 0x3F, 0x9F)};
  if (routePath == "/rooms") return {icons::levelRoom(), QColor(0x45, 0x5A, 0x64)};
  return {icons::levelOther(), std::nullopt};
}

// The home crumb is stored with the text of the language it was made in; it shows the current one.
QString BreadcrumbChip::shownLabel() const {
  // Tested first, so shownName_ isn't asked about the home crumb; for the others an empty function
  // means the stored label.
  if (crumb_.routePath == QLatin1String("/home")) return translate("navHome");
  return shownName_ ? shownName_(crumb_) : crumb_.label;
}

BreadcrumbChip::BreadcrumbChip(Breadcrumb crumb, bool isCurrent, std::function<QString(const Breadcrumb&)> shownName,
                               QWidget* parent)
    : QWidget(parent), crumb_(std::move(crumb)), isCurrent_(isCurrent), shownName_(std::move(shownName)) {
  ensureControlAssets();
  onTextRefresh(this, [this] {
    setAccessibleName(shownLabel());
    // The size hint depends on the text, so the layout must measure the chip again; a repaint
    // alone would keep the old width.
    updateGeometry();
    update();
  });
  setAccessibleName(shownLabel());
  setFixedHeight(kChipHeight);
  if (!isCurrent_) setCursor(Qt::PointingHandCursor);
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
}

QColor BreadcrumbChip::levelColor() const { return breadcrumbLevel(crumb_.routePath).color.value_or(theme().primaryColor); }

QSize BreadcrumbChip::sizeHint() const {
  // The spare pixel keeps elidedText() from cutting a label that just fits. A label 90 wide gives
  // 26 + 6 + 91 + 8 = 131; one 300 wide is capped at 180, gives 220 and is elided.
  const int label = std::min(kMaxLabelWidth, QFontMetrics(labelFont()).horizontalAdvance(shownLabel()) + 1);
  return {kIconBoxWidth + kGap + label + kTrailing, kChipHeight};
}

// Leaves 24 pixels for the label, so a crowded bar can squeeze a chip to 64 before the layout runs
// out of room.
QSize BreadcrumbChip::minimumSizeHint() const { return {kIconBoxWidth + kGap + 24 + kTrailing, kChipHeight}; }

void BreadcrumbChip::paintEvent(QPaintEvent*) {
  const ThemeColors& c = theme();
  const QColor level = levelColor();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The inset is half the 0.5 pen, so the outline stays inside the widget and isn't cut at its
  // edge.
  const QRectF outer = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
  const QPainterPath shape = roundedPath(outer, CornerRadii::all(10));
  p.fillPath(shape, isCurrent_ ? withOpacity(level, 0.06) : chipSurfaceColor(brightness()));
  p.setPen(QPen(withOpacity(isCurrent_ ? c.primaryColor : textColor(), 0.02), 0.5));
  p.drawPath(shape);

  p.save();
  // Clipping to the chip keeps the icon box, whose corner radius differs by one, from showing past
  // the rounded outline.
  p.setClipPath(shape);
  const QRectF box(0, 0, kIconBoxWidth, kChipHeight);
  const QPainterPath boxPath = roundedPath(box, CornerRadii::left(9));
  p.fillPath(boxPath, isCurrent_ ? withOpacity(level, 0.15) : withOpacity(c.disabled, 0.1));
  // Width 0 is Qt's cosmetic pen: one device pixel at any scale.
  p.setPen(QPen(withOpacity(textColor(), 0.02), 0));
  p.drawPath(boxPath);
  p.restore();
  const BreadcrumbLevel glyph = breadcrumbLevel(crumb_.routePath);
  paintIcon(p, QRectF((kIconBoxWidth - 16) / 2.0, (kChipHeight - 16) / 2.0, 16, 16), glyph.icon,
            isCurrent_ ? withOpacity(level, 0.7) : withOpacity(c.hint, 0.3));

  p.setFont(labelFont());
  p.setPen(isCurrent_ ? textColor() : withOpacity(c.hint, 0.5));
  // Taken from the real width, not the hint, so a squeezed chip elides its label and keeps the
  // trailing space.
  const QRectF label(kIconBoxWidth + kGap, 0, width() - kIconBoxWidth - kGap - kTrailing, kChipHeight);
  p.drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
             p.fontMetrics().elidedText(shownLabel(), Qt::ElideRight, int(label.width())));
}

BreadcrumbSeparator::BreadcrumbSeparator(QWidget* parent) : QWidget(parent) {
  ensureControlAssets();
  setFixedSize(sizeHint());
}

void BreadcrumbSeparator::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Passing the layout direction lets the icon, flagged as directional in
  // icons::chevronSmallRight(), point the other way in right-to-left layouts.
  paintIcon(p, QRectF(0, (height() - 18) / 2.0, 18, 18), icons::chevronSmallRight(), withOpacity(theme().hint, 0.3),
            layoutDirection());
}

}  // namespace tenvora
