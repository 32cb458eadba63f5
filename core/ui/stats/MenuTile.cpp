/*
 * Paints a menu row by hand: card, icon box, title and a chevron on hover, with only the loading
 * animation and the trailing control as child widgets. Painting and placeChildren both take their
 * positions from rowRect, so the drawn parts and the children line up. Hover, enabled and loading
 * are plain state that paintEvent reads, so changing one ends in update(). A click or a tap key
 * leads to onTap only while the tile is enabled.
 */
#include "core/ui/stats/MenuTile.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "core/ui/keyboard/FocusRing.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/LoadingAnimation.h"
#include "core/ui/widgets/Shapes.h"
#include "core/ui/text/TextRefresh.h"

namespace tenvora {
namespace {
constexpr int kMarginH = 8, kMarginV = 4;
constexpr int kPadLeft = 4, kPadRight = 8;
constexpr int kIconBox = 36, kIconSize = 20, kLoadingSize = 20;
constexpr int kRowHeight = 48;
constexpr int kChevronSize = 12;
constexpr int kTitleGap = 16;     // from the icon box
constexpr int kTrailingGap = 8;   // between the title and what follows it
}  // namespace

MenuTile::MenuTile(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_Hover);
  setMouseTracking(true);
  if (!o_.tooltip.isEmpty()) setToolTipText(this, o_.tooltip);
  // The title is resolved while painting, so a repaint is enough to show changed texts.
  onTextRefresh(this, [this] { update(); });
  loading_ = new LoadingAnimation(kLoadingSize, this);
  loading_->setVisible(o_.isLoading);
  // The tile becomes the parent and owner of the trailing control. No layout manages it, so
  // placeChildren sets its geometry.
  if (o_.trailing) o_.trailing->setParent(this);
  setCursor(o_.enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
}

QSize MenuTile::sizeHint() const { return {280, kRowHeight + 2 * kMarginV}; }

QRectF MenuTile::rowRect() const { return QRectF(rect()).adjusted(kMarginH, kMarginV, -kMarginH, -kMarginV); }

void MenuTile::setLoading(bool loading) {
  // Loading replaces the icon box with the animation. It leaves taps alone, which depend on
  // o_.enabled.
  o_.isLoading = loading;
  loading_->setVisible(loading);
  update();
}

void MenuTile::setTileEnabled(bool enabled) {
  o_.enabled = enabled;
  setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
  update();
}

QColor MenuTile::contentColor() const {
  // Disabled comes first, so hovering does not recolour a disabled tile.
  if (!o_.enabled) return theme().disabled;
  return hovered_ ? theme().primary : theme().onSurface;
}

QColor MenuTile::iconBoxColor() const {
  return hovered_ && o_.enabled ? withOpacity(theme().primary, 0.1) : mutedFillColor();
}

// Without an active icon the normal one stays on hover.
UiIcon MenuTile::shownIcon() const { return hovered_ && !o_.activeIcon.isNull() ? o_.activeIcon : o_.icon; }

int MenuTile::titleWeight() const { return hovered_ ? 900 : 600; }

// A trailing control takes the place of the chevron, so the two do not appear together.
bool MenuTile::showsChevron() const { return !o_.trailing && hovered_ && o_.enabled; }

QRectF MenuTile::iconBoxRect() const {
  const QRectF row = rowRect();
  return {row.left() + kPadLeft, row.center().y() - kIconBox / 2.0, qreal(kIconBox), qreal(kIconBox)};
}

QRectF MenuTile::titleRect() const {
  const QRectF row = rowRect();
  // For a tile 280 wide the row runs from 8 to 272 and the title from 64 to 264, which is 200. The
  // chevron takes 12 + 8 and leaves 180; a trailing control 50 wide takes 58 and leaves 142.
  qreal right = row.right() - kPadRight;
  if (o_.trailing) right -= o_.trailing->sizeHint().width() + kTrailingGap;
  if (showsChevron()) right -= kChevronSize + kTrailingGap;
  const qreal left = iconBoxRect().right() + kTitleGap;
  // A very narrow tile gives a width of 0 instead of a negative one.
  return {left, row.top(), std::max<qreal>(0, right - left), row.height()};
}

QString MenuTile::shownTitle() const {
  // Measures with the weight used for painting. The heavier hover font and the chevron both cost
  // room, so a title that fits at rest may be shortened on hover.
  return QFontMetrics(appFont(13, titleWeight())).elidedText(o_.title.text(), Qt::ElideRight, int(titleRect().width()));
}

void MenuTile::placeChildren() {
  const QRectF row = rowRect();
  const QRectF box = iconBoxRect();
  // Centres the animation in the icon box, (36 - 20) / 2 = 8 in from its left edge.
  loading_->move(int(box.left() + (kIconBox - kLoadingSize) / 2), int(row.center().y() - kLoadingSize / 2.0));
  if (o_.trailing) {
    const QSize s = o_.trailing->sizeHint();
    o_.trailing->setGeometry(int(row.right() - kPadRight - s.width()), int(row.center().y() - s.height() / 2.0),
                             s.width(), s.height());
  }
}

void MenuTile::resizeEvent(QResizeEvent*) { placeChildren(); }

bool MenuTile::event(QEvent* e) {
  // The trailing control asks for a new size (its text changed with the language): it is placed
  // again, and the title takes the room that is left.
  if (e->type() == QEvent::LayoutRequest) {
    placeChildren();
    update();
  }
  return QWidget::event(e);
}

void MenuTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF row = rowRect();
  p.setPen(Qt::NoPen);
  p.setBrush(cardSurfaceColor());
  p.drawRoundedRect(row, 20, 20);

  const QColor color = contentColor();
  const QRectF box = iconBoxRect();
  if (!o_.isLoading) {
    p.setBrush(iconBoxColor());
    // A radius of 20 is more than half of the 36 wide box, so it comes out as a circle.
    p.drawRoundedRect(box, 20, 20);
    paintIcon(p, box.adjusted(8, 8, -8, -8), shownIcon(), color, layoutDirection());
  }
  const QRectF title = titleRect();
  if (showsChevron()) {
    // Uses the room that titleRect gave up: in a tile 280 wide the title ends at 244 and the
    // chevron runs from 252 to 264, the inner edge of the padding.
    const QRectF chevron(title.right() + kTrailingGap, row.center().y() - kChevronSize / 2.0, kChevronSize, kChevronSize);
    paintIcon(p, chevron, icons::chevronRight(), theme().onSurface, layoutDirection());
  }
  p.setFont(appFont(13, titleWeight()));
  p.setPen(color);
  p.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, shownTitle());
  // Painted last so that the ring lies over the card and its contents.
  if (hasFocus()) paintFocusRing(p, row, 20);
}

void MenuTile::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
}

void MenuTile::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}

void MenuTile::mouseReleaseEvent(QMouseEvent* e) {
  // Tests the painted row, not the whole widget, so a release in the margins around the card does
  // nothing.
  if (e->button() == Qt::LeftButton && o_.enabled && rowRect().contains(e->position()) && o_.onTap) o_.onTap();
}

void MenuTile::keyPressEvent(QKeyEvent* e) {
  // Keys that are not used, including tap keys on a disabled tile, go to the base class, which
  // lets them pass on to the parent.
  if (o_.enabled && o_.onTap && isTapKey(e)) o_.onTap();
  else QWidget::keyPressEvent(e);
}

}  // namespace tenvora
