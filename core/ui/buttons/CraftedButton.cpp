/*
 * Builds a button from its options and keeps one row of parts in step with the loading and
 * disabled states. The setters change o_ and call refresh(), which shows or hides parts, shares
 * out the free space, picks the cursor and fades the fill. Painting uses shownFill_, the colour on
 * screen now, while fillColor() gives the one to reach. Mouse and keyboard both end in
 * handleTap(), which turns the icons and then runs the callback. With custom content the row holds
 * that widget alone, so the label and spacers stay unmade.
 */
#include "core/ui/buttons/CraftedButton.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSpacerItem>

#include "core/ui/keyboard/FocusRing.h"
#include "core/ui/motion/EntranceAnimation.h"
#include "core/ui/motion/RotationEffect.h"
#include "core/ui/text/TextRefresh.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/SmallSpinner.h"

namespace tenvora {
namespace {
constexpr int kFillAnimationMs = 200;
constexpr int kIconTurnMs = 300;
constexpr qreal kShadowRoom = 6;  // room kept for the soft shadow of an elevated button
const SoftShadow kElevatedShadow{withOpacity(Qt::black, 0.05), 2, 10};

// Moves the child into a box of its own, so hiding the box removes the child and its margins from
// the row together.
QWidget* padded(QWidget* child, QMargins margins, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(margins);
  layout->setSpacing(0);
  layout->addWidget(child, 0, Qt::AlignCenter);
  return box;
}
}  // namespace

CraftedButton::CraftedButton(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
  setAttribute(Qt::WA_TranslucentBackground);
  setFocusPolicy(Qt::StrongFocus);
  if (!o_.tooltip.isEmpty()) setToolTipText(this, o_.tooltip);
  row_ = new QHBoxLayout(this);
  QMargins margins = o_.padding;
  if (o_.elevated) margins += QMargins(0, 0, 0, int(kShadowRoom));
  row_->setContentsMargins(margins);
  row_->setSpacing(0);

  if (o_.content) {
    o_.content->setParent(this);
    row_->addWidget(o_.content, 1);
  } else {
    // Both spacers start without stretch; refresh() decides which of them grows. This one is
    // always item 0, which the spinner's insert position relies on.
    before_ = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    row_->addItem(before_);
    QWidget* leadingChild = o_.leading;
    // A leading widget from the caller wins over an icon; iconView_ is then null and the turn goes
    // through the effect instead.
    if (!leadingChild && !o_.icon.isNull())
      leadingChild = iconView_ = new IconView(o_.icon, o_.iconSize, [this] { return iconPaintColor(); });
    if (leadingChild) {
      leadingBox_ = padded(leadingChild, o_.iconPadding, this);
      // A caller's widget has no known rotation call, so a graphics effect turns its painted
      // result; the button's own IconView is turned with setRotation().
      if (o_.leading && o_.rotateIconsOnTap) {
        leadingTurnEffect_ = new RotationEffect(o_.leading);
        o_.leading->setGraphicsEffect(leadingTurnEffect_);
      }
      row_->addWidget(leadingBox_, 0, Qt::AlignVCenter);
    }
    if (o_.loadingLabel) {
      loadingLabelBox_ = padded(o_.loadingLabel, QMargins(8 + 4, 0, 0, 0), this);
      row_->addWidget(loadingLabelBox_, 0, Qt::AlignVCenter);
    }
    label_ = new TextView({}, appFont(o_.fontSize, o_.fontWeight), [this] { return labelPaintColor(); }, this);
    label_->setUiText(o_.label);
    label_->setElided(true);
    label_->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    row_->addWidget(label_, 0, Qt::AlignVCenter);
    after_ = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    row_->addItem(after_);
    QWidget* trailingChild = o_.trailing;
    if (!trailingChild && !o_.trailingIcon.isNull())
      trailingChild = trailingIconView_ =
          new IconView(o_.trailingIcon, o_.iconSize, [this] { return trailingIconPaintColor(); });
    if (trailingChild) {
      trailingChild->setParent(this);
      row_->addWidget(trailingChild, 0, Qt::AlignVCenter);
    }
  }
  // The shadow's room comes on top of the asked height: 40 makes an elevated widget 46 high, and
  // shapeRect() takes the 6 off again for painting.
  if (o_.height) setFixedHeight(*o_.height + (o_.elevated ? int(kShadowRoom) : 0));
  setSizePolicy(o_.fullWidth ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Fixed);

  // The animations are members, so they are destroyed, and leave the child list, before the
  // QObject base deletes its children; the parent link doesn't delete them twice.
  for (QVariantAnimation* a : {&fillAnimation_, &leadingTurn_, &trailingTurn_}) a->setParent(this);
  fillAnimation_.setDuration(kFillAnimationMs);
  connect(&fillAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    shownFill_ = v.value<QColor>();
    update();
  });
  for (auto* turn : {&leadingTurn_, &trailingTurn_}) {
    turn->setDuration(kIconTurnMs);
    turn->setEasingCurve(QEasingCurve::Linear);
  }
  connect(&leadingTurn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    if (iconView_) iconView_->setRotation(v.toReal());
    if (leadingTurnEffect_) leadingTurnEffect_->setAngle(v.toReal());
  });
  connect(&trailingTurn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    if (trailingIconView_) trailingIconView_->setRotation(v.toReal());
  });
  connect(&UiTheme::instance(), &UiTheme::changed, this, [this] {
    // A theme change sets the new fill at once, without the fade that refresh() uses.
    shownFill_ = fillColor();
    update();
  });
  entrance_ = new EntranceAnimation(this);
  shownFill_ = fillColor();
  refresh();
}

CraftedButton::~CraftedButton() = default;

void CraftedButton::setLoading(bool loading) {
  // Without this test a repeated call with the same value would replay the entrance.
  if (loading == o_.isLoading) return;
  o_.isLoading = loading;
  refresh();
  entrance_->play();  // the button appears anew when its loading state changes
}

void CraftedButton::setDisabledState(bool disabled) {
  if (disabled == o_.disabled) return;
  o_.disabled = disabled;
  refresh();
}

void CraftedButton::setLabel(UiString label) {
  o_.label = std::move(label);
  if (label_) label_->setUiText(o_.label);
  // An empty label hides the text view, so a new text can change which parts show as well as the
  // width.
  refresh();
}

void CraftedButton::setOnPressed(std::function<void()> onPressed) { o_.onPressed = std::move(onPressed); }

// Applies the whole of o_ to the widgets, so it can be called after any change and in any state.
// Custom content skips the row part but still gets the cursor and the fill.
void CraftedButton::refresh() {
  if (!o_.content) {
    if (leadingBox_) leadingBox_->setVisible(!o_.isLoading);
    // The spinner is made the first time the button loads: most buttons never do.
    if (o_.isLoading && !spinnerBox_) {
      spinner_ = new SmallSpinner([this] { return labelPaintColor(); });
      spinnerBox_ = padded(spinner_, QMargins(3, 3, 3, 3), this);
      // Item 0 is the front spacer and item 1 the leading box if there is one, so the spinner goes
      // right after them and ahead of the loading label.
      row_->insertWidget(leadingBox_ ? 2 : 1, spinnerBox_, 0, Qt::AlignVCenter);
    }
    if (spinnerBox_) spinnerBox_->setVisible(o_.isLoading);
    if (loadingLabelBox_) loadingLabelBox_->setVisible(o_.isLoading);
    // The loading label takes the label's place; without one, the normal label stays beside the
    // spinner.
    const bool showLabel = !o_.label.isEmpty() && (!o_.isLoading || !o_.loadingLabel);
    label_->setVisible(showLabel);
    const bool gap = o_.isLoading || leadingBox_;
    label_->setContentsMargins(gap ? 4 : 0, 0, 0, 0);
    // A trailing widget from the caller stays while loading, but the trailing icon is hidden and
    // so no longer counts.
    const bool hasTrailing = o_.trailing || (trailingIconView_ && !o_.isLoading);
    if (trailingIconView_) trailingIconView_->setVisible(!o_.isLoading);
    // Alignment: a trailing part pushes the rest to the start; otherwise spacers place the row.
    const bool fillBefore = !hasTrailing && (o_.alignment & (Qt::AlignHCenter | Qt::AlignRight));
    const bool fillAfter = hasTrailing || (o_.alignment & (Qt::AlignHCenter | Qt::AlignLeft));
    before_->changeSize(0, 0, fillBefore ? QSizePolicy::Expanding : QSizePolicy::Minimum, QSizePolicy::Minimum);
    after_->changeSize(0, 0, fillAfter ? QSizePolicy::Expanding : QSizePolicy::Minimum, QSizePolicy::Minimum);
    label_->setSizePolicy(hasTrailing ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Preferred);
    // A layout doesn't notice changeSize() on a spacer it already holds; without this the old
    // positions would remain.
    row_->invalidate();
  }
  const bool clickable = o_.passive || isActive();
  setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
  const QColor target = fillColor();
  // The fade starts from the colour on screen, so a change in mid-fade doesn't jump. A hidden
  // button takes the target directly.
  if (isVisible() && target != shownFill_) {
    fillAnimation_.stop();
    fillAnimation_.setStartValue(shownFill_);
    fillAnimation_.setEndValue(target);
    fillAnimation_.start();
  } else {
    shownFill_ = target;
  }
  updateGeometry();
  update();
}

// The order of the tests is the priority: transparent beats all, and loading beats disabled, so a
// button that is both gets the loading fill.
QColor CraftedButton::fillColor() const {
  if (o_.transparent) return Qt::transparent;
  if (o_.isLoading) return o_.backgroundColor.valueOr(theme().canvas);
  if (o_.disabled && !o_.keepColorsWhenDisabled) return Qt::transparent;
  return o_.backgroundColor.valueOr(withOpacity(theme().card, 0.2));
}

QColor CraftedButton::borderPenColor() const {
  if (!o_.outlined) return Qt::transparent;
  if (o_.isLoading) return withOpacity(theme().onSurface, 0.1);
  if (o_.disabled && !o_.keepColorsWhenDisabled) return Qt::transparent;
  return o_.borderColor.valueOr(withOpacity(theme().onSurface, 0.3));
}

// Colours the spinner as well as the label and the focus ring. When not loading, the labelColor
// function goes before foregroundColor, and a disabled button ignores both unless it keeps its
// colours.
QColor CraftedButton::labelPaintColor() const {
  if (o_.isLoading) return o_.spinnerColor.valueOr(withAlpha(theme().onSurface, 100));
  if (!o_.disabled || o_.keepColorsWhenDisabled)
    return o_.labelColor ? o_.labelColor() : o_.foregroundColor.valueOr(theme().onSurface);
  return withAlpha(theme().onSurface, 100);
}

QColor CraftedButton::iconPaintColor() const {
  if (o_.disabled && !o_.keepColorsWhenDisabled) return material::grey();
  return o_.iconColor.valueOr(theme().onSurface);
}

QColor CraftedButton::trailingIconPaintColor() const {
  if (o_.disabled && !o_.keepColorsWhenDisabled) return material::grey();
  return o_.trailingIconColor.valueOr(theme().onSurface);
}

CornerRadii CraftedButton::corners() const { return o_.borderRadius.value_or(CornerRadii::all(o_.radius)); }

QRectF CraftedButton::shapeRect() const {
  QRectF r = QRectF(rect());
  if (o_.elevated) r.adjust(0, 0, 0, -kShadowRoom);
  return r;
}

void CraftedButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Half a pixel in, the 1 pixel border lies on whole pixels and isn't cut at the widget's edge.
  const QPainterPath shape = roundedPath(shapeRect().adjusted(0.5, 0.5, -0.5, -0.5), corners());
  if (o_.elevated && isActive()) paintSoftShadow(p, shape, kElevatedShadow);
  p.setPen(Qt::NoPen);
  p.setBrush(shownFill_);
  p.drawPath(shape);
  const QColor border = borderPenColor();
  if (border.alpha() > 0) {
    p.setPen(QPen(border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
  }
  if (hasFocus() && isActive())
    paintFocusRing(p, roundedPath(shapeRect().adjusted(1, 1, -1, -1), corners()), shownFill_, labelPaintColor());
}

void CraftedButton::mousePressEvent(QMouseEvent* e) {
  // Remembers that the left button went down here, so a release that began elsewhere isn't a tap.
  // Accepting the event keeps it from the parent widget.
  pressedInside_ = e->button() == Qt::LeftButton;
  e->accept();
}

void CraftedButton::mouseReleaseEvent(QMouseEvent* e) {
  const bool tap = pressedInside_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
  pressedInside_ = false;
  e->accept();
  if (tap) handleTap();
}

void CraftedButton::keyPressEvent(QKeyEvent* e) {
  if (isTapKey(e)) {
    handleTap();
    return;
  }
  QWidget::keyPressEvent(e);
}

void CraftedButton::handleTap() {
  // A passive button shows the pointing hand but does nothing itself on a tap.
  if (!isActive() || o_.passive) return;
  if (o_.rotateIconsOnTap) {
    auto flip = [](QVariantAnimation& turn, bool& flag) {
      flag = !flag;
      // Starts from the present angle, so a tap at 90 degrees on the way to 180 turns back from 90
      // to 0. Before the first run there is no value; the flag is already flipped, so the first
      // tap goes from 0 to 180.
      const qreal from = turn.currentValue().isValid() ? turn.currentValue().toReal() : (flag ? 0 : 180);
      turn.stop();
      turn.setStartValue(from);
      turn.setEndValue(flag ? 180.0 : 0.0);
      turn.start();
    };
    if (iconView_ || o_.leading) flip(leadingTurn_, leadingTurned_);
    if (trailingIconView_) flip(trailingTurn_, trailingTurned_);
  }
  // The callback may delete the button, for instance by closing its page; the guarded pointer then
  // turns null and the signal is skipped.
  QPointer<CraftedButton> alive(this);
  if (o_.onPressed) o_.onPressed();
  if (alive) Q_EMIT pressed();
}

void CraftedButton::showEvent(QShowEvent*) {
  // Showing the button again, as after a page switch, doesn't replay the entrance; setLoading()
  // still can.
  if (shownOnce_) return;
  shownOnce_ = true;
  entrance_->play();
}

}  // namespace tenvora
