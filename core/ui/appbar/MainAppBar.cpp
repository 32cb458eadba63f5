/*
 * Builds the bar as a row of three boxes: a leading slot, a stretching title and the page's
 * actions. The title and actions are laid out once in the constructor, while rebuild() refills the
 * leading slot. It runs at the end of construction, on each change of the authentication phase and
 * when the menu option changes, and takes its decision from appBarLeading(). The buttons it makes
 * act through callbacks: the menu calls the page's openDrawer, and back goes to the router
 * functions held by AppBarContext.
 */
#include "core/ui/appbar/MainAppBar.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include "core/calendar/format/ThemeColors.h"
#include "core/ui/assets/ControlAssets.h"
#include "core/ui/messages/MessageAnchor.h"
#include "core/ui/text/TextRefresh.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/Shapes.h"

namespace tenvora {
namespace {

constexpr qreal kCornerRadius = 16;
Brightness brightness() { return theme().dark ? Brightness::dark : Brightness::light; }

}  // namespace

RoundIconButton::RoundIconButton(UiIcon icon, int iconSize, std::function<void()> onPressed, QWidget* parent)
    : QWidget(parent), icon_(std::move(icon)), iconSize_(iconSize), onPressed_(std::move(onPressed)) {
  ensureControlAssets();
  setFixedSize(sizeHint());
  setCursor(Qt::PointingHandCursor);
}

// Changes more than the look: press() tests the same flag, so a disabled button ignores clicks and
// direct calls alike.
void RoundIconButton::setDisabledLook(bool disabled) {
  disabled_ = disabled;
  setCursor(disabled ? Qt::ArrowCursor : Qt::PointingHandCursor);
  update();
}

void RoundIconButton::press() {
  if (!disabled_ && onPressed_) onPressed_();
}

void RoundIconButton::mouseReleaseEvent(QMouseEvent* e) {
  // A release outside the button doesn't count, so a user can drag away to cancel a press.
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) press();
}

void RoundIconButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(pageBackgroundColor(brightness()));
  p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
  const qreal s = iconSize_;
  paintIcon(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), icon_,
            disabled_ ? theme().disabled : theme().onSurface, layoutDirection());
}

MainAppBar::MainAppBar(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
  ensureControlAssets();
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // 56 + 2 * 8 = 72: the widget includes the margin around the painted bar, which paintEvent()
  // takes off again.
  setFixedHeight(kBarHeight + 2 * kMargin);
  setMessageAnchor(this);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kMargin + 8, kMargin, kMargin + 8, kMargin);
  row->setSpacing(4);

  auto* leadingBox = new QWidget(this);
  leadingSlot_ = new QHBoxLayout(leadingBox);
  leadingSlot_->setContentsMargins(0, 0, 0, 0);
  auto* actionsBox = new QWidget(this);
  auto* actions = new QHBoxLayout(actionsBox);
  actions->setContentsMargins(0, 0, 0, 0);
  actions->setSpacing(4);
  // Adding an action to the layout makes it a child of actionsBox, so the bar's widget tree then
  // owns it.
  for (QWidget* action : o_.actions) actions->addWidget(action);

  // The title is centred on the bar: both sides take the wider side's width.
  auto* title = new QWidget(this);
  auto* titleRow = new QHBoxLayout(title);
  titleRow->setContentsMargins(0, 0, 0, 0);
  titleRow->setSpacing(4);
  // This stretch and the one at the end share the free space equally, which keeps icon and text
  // together in the middle.
  titleRow->addStretch(1);
  if (!o_.titleIcon.isNull()) {
    const QColor color = o_.iconColor.value_or(theme().primaryColor);
    titleRow->addWidget(new IconView(o_.titleIcon, o_.iconSize, [color] { return color; }, title));
  }
  if (o_.titleView) {
    o_.titleView->setParent(title);
    titleRow->addWidget(o_.titleView);
  } else {
    // The colour is a function and not a value, so the text can ask for the current theme's
    // colour; an invalid appBarTitle falls back to onSurface.
    auto* text = new TextView({}, appFont(18, 600), [] { return theme().appBarTitle.isValid() ? theme().appBarTitle : theme().onSurface; }, title);
    text->setElided(true);
    text->setUiText(o_.title);
    titleRow->addWidget(text, 0);
  }
  titleRow->addStretch(1);

  row->addWidget(leadingBox, 0);
  row->addWidget(title, 1);
  row->addWidget(actionsBox, 0);
  auto fitSides = [leadingBox, actionsBox] {
    // 40 is the width of a RoundIconButton, so the leading side has room for one even when there
    // are no actions. Two 40 wide actions with the 4 pixel spacing make 84, and the leading box
    // then becomes 84 too.
    const int side = std::max({actionsBox->sizeHint().width(), 40});
    leadingBox->setFixedWidth(side);
    actionsBox->setFixedWidth(side);
  };
  fitSides();
  // The actions' labels change width with the language; measured once they have their new texts.
  onTextRefresh(this, [this, fitSides] { QMetaObject::invokeMethod(this, fitSides, Qt::QueuedConnection); });

  connect(&AppBarContext::instance(), &AppBarContext::authPhaseChanged, this, &MainAppBar::rebuild);
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
  // Comes last because it needs leadingSlot_; before this call the bar has no leading control.
  rebuild();
}

QSize MainAppBar::sizeHint() const { return {480, kBarHeight + 2 * kMargin}; }

void MainAppBar::setShowMenuButton(bool show) {
  if (o_.showMenuButton == show) return;
  o_.showMenuButton = show;
  rebuild();
}

// Replaces the leading button instead of updating it, so pointers from menuButton() and
// backButton() hold just until the next call. The phase and the location are read at that moment.
void MainAppBar::rebuild() {
  AppBarContext& context = AppBarContext::instance();
  leading_ = appBarLeading(o_.isFirst, o_.showMenuButton, context.authPhase(), context.currentLocation());
  for (RoundIconButton* b : {menu_, back_}) {
    if (!b) continue;
    // deleteLater() is used because this can run from inside the button's own press handler.
    // Hiding it at once keeps the old button from showing or taking layout space until it is gone.
    b->hide();
    b->deleteLater();
  }
  menu_ = back_ = nullptr;
  if (leading_.kind == AppBarLeading::Kind::menu) {
    // Copied into the callback, so the button doesn't reach back into the bar's options.
    auto openDrawer = o_.openDrawer;
    menu_ = new RoundIconButton(icons::menu(), 24, [openDrawer] {
      if (openDrawer) openDrawer();
    });
    menu_->setDisabledLook(leading_.menuDisabled);
    leadingSlot_->addWidget(menu_);
  } else if (leading_.kind == AppBarLeading::Kind::back) {
    // Captures nothing and looks the router functions up at the press, so functions set after the
    // bar was built still work; with any of them unset the press does nothing.
    back_ = new RoundIconButton(icons::arrowBack(), o_.iconSize, [] {
      AppBarContext& c = AppBarContext::instance();
      if (c.canGoBack && c.canGoBack() && c.goBack) c.goBack();
    });
    leadingSlot_->addWidget(back_);
  }
}

void MainAppBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF bar = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
  const ThemeColors& c = theme();
  p.fillPath(roundedPath(bar, CornerRadii::all(kCornerRadius)), c.barBackground.isValid() ? c.barBackground : c.surface);
}

}  // namespace tenvora
