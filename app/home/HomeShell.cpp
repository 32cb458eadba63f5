/*
 * Hosts the home tabs as child pages and lays out their navigation: a bottom bar with a round add
 * button in the narrow layout, a rail with a labelled add button in the wide one. Taps go through
 * selectPage and other controller jumps through onControllerChanged; both keep the controller,
 * selectedPage_ and the global tab index in step. updateAddButton then decides which add button
 * shows and ends in relayout, which places everything. Route observer calls publish the modal
 * state that hides the add buttons, and refresh the dashboard on return.
 */
#include "app/home/HomeShell.h"

#include <QEvent>
#include <QTimer>

#include <cmath>

#include "app/home/EmptyTabView.h"
#include "app/home/HomeBottomBar.h"
#include "app/home/NavigationRailPanel.h"
#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/motion/Curves.h"
#include "core/ui/navigation/HomeTabVisibility.h"
#include "core/ui/navigation/NavigationService.h"
#include "core/ui/routes/ModalOpenStream.h"
#include "core/ui/sheets/ShowAppBottomSheet.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/tour/ShowcaseFlags.h"
#include "core/ui/text/TextRefresh.h"
#include "core/ui/text/UiString.h"

namespace tenvora {
namespace {
constexpr int kAddButtonSize = 56;
constexpr int kBannerHeight = 50;
constexpr int kBarMargin = 8;
constexpr int kBarMaxWidth = 440;
constexpr int kAddFadeMs = 200;
constexpr int kAddScaleMs = 300;
constexpr int kTabSlideMs = 200;

QString capitalized(QString s) {
  if (!s.isEmpty()) s[0] = s[0].toUpper();
  return s;
}

// A site is labelled with the translation of "property"; other types use their enum name as the
// key, with the first letter of the translation raised.
QString typeLabel(PropertyType type) {
  if (type == PropertyType::site) return translate("property");
  return capitalized(translate(QString::fromStdString(std::string(enumName(type)))));
}
}  // namespace

// An index out of range is clamped, so -1 opens position 0. All pages are built here and only
// shown or hidden later, so a tab keeps its state while another is shown.
HomeShell::HomeShell(int initialTabIndex, ExtraMap screenParams, Deps deps, QWidget* parent)
    : QWidget(parent),
      deps_(std::move(deps)),
      controller_(std::clamp(initialTabIndex, 0, TabController::kPositions - 1)),
      selectedPage_(controller_.currentIndex()),
      previousPage_(controller_.currentIndex()) {
  HomeTabVisibility::instance().setIndex(selectedPage_);
  NavigationService::instance().setBottomNavController(&controller_);
  controllerListener_ = controller_.addListener([this](int index) { onControllerChanged(index); });
  QPointer<HomeShell> self(this);
  // The stream isn't owned by the shell, so the callback checks a QPointer before it touches
  // members.
  modalSubscription_ = modalOpenStream().subscribe([self](const bool& open) {
    if (!self) return;
    self->modalOpen_ = open;
    self->updateAddButton();
  });

  pageArea_ = new QWidget(this);
  for (int position = 0; position < TabController::kPositions; ++position) {
    // The add slot gets an empty widget too, so that pages_ can be indexed by position.
    pages_[size_t(position)] = buildPage(position, screenParams);
    pages_[size_t(position)]->setParent(pageArea_);
  }

  if (deps_.pages && deps_.pages->shell().bannerSlot) {
    banner_ = new QWidget(this);
    bannerSlot_ = deps_.pages->shell().bannerSlot();
    if (bannerSlot_) {
      bannerSlot_->setParent(banner_);
      bannerSlot_->installEventFilter(this);  // a slot with nothing to show folds to no height
    }
  }

  bar_ = new HomeBottomBar(
      [this](int item) { selectPage(bar_->configuration().targetOf(item)); }, this);
  // The rail has no add slot: its items are converted to positions here, while the bar's items go
  // through its current configuration.
  rail_ = new NavigationRailPanel([this](int item) { selectPage(positionOfItem(item)); }, {}, this);
  rail_->installEventFilter(this);

  addButton_ = new CraftedButton({.label = UiString("add"), .onPressed = [this] { openAddPropertySheet(); },
                                  .icon = icons::add(), .iconColor = [] { return theme().onPrimary; }, .iconSize = 20,
                                  .backgroundColor = [this] { return addColor(); },
                                  .labelColor = [] { return theme().onPrimary; }, .fontSize = 11,
                                  .height = kAddButtonSize, .padding = {2, 2, 2, 2}, .radius = kAddButtonSize / 2.0,
                                  .elevated = true});
  addButton_->setParent(this);
  addOpacity_ = new QGraphicsOpacityEffect(addButton_);
  addOpacity_->setOpacity(0);
  addButton_->setGraphicsEffect(addOpacity_);
  addFade_.setParent(this);
  addFade_.setDuration(kAddFadeMs);
  addFade_.setEasingCurve(easeOutCurve());
  addScale_.setParent(this);
  addScale_.setDuration(kAddScaleMs);
  // The last control value, 1.275, lets the curve overshoot: the button grows a little past full
  // size before it settles, and dips below zero when it shrinks.
  addScale_.setEasingCurve(cubicCurve(0.175, 0.885, 0.32, 1.275));
  connect(&addFade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    // Fully shown needs no effect (and pictures of the window draw it as it is).
    addOpacity_->setEnabled(v.toReal() < 1.0);
    addOpacity_->setOpacity(v.toReal());
  });
  // The scale isn't painted; relayout turns it into the button's size and position.
  connect(&addScale_, &QVariantAnimation::valueChanged, this, [this](const QVariant&) { relayout(); });
  tabSlide_.setParent(this);
  tabSlide_.setDuration(kTabSlideMs);
  tabSlide_.setStartValue(0.0);
  tabSlide_.setEndValue(1.0);
  tabSlide_.setEasingCurve(cubicCurve(0.25, 0.1, 0.25, 1.0));
  connect(&tabSlide_, &QVariantAnimation::valueChanged, this, [this] { placeSlidingPages(); });
  // Also when stopped early: the page left behind is hidden and the new one rests in place.
  connect(&tabSlide_, &QVariantAnimation::stateChanged, this, [this](QAbstractAnimation::State now) {
    if (now == QAbstractAnimation::Stopped) relayout();
  });

  wideAdd_ = new CraftedButton({.label = QString(), .onPressed = [this] { openAddPropertySheet(); }, .icon = icons::add(),
                                .iconColor = [] { return theme().onPrimary; },
                                .backgroundColor = [this] {
                                  bool shown = false;
                                  const auto child = wideButtonChildType(shown);
                                  if (!child) return theme().primaryColor;
                                  // Reading pages needs no check here: wideButtonChildType gives
                                  // no child type when pages is null.
                                  const auto& seam = deps_.pages->shell().propertyAdd;
                                  return seam.typeColor ? seam.typeColor(*child) : theme().primaryColor;
                                },
                                .labelColor = [] { return theme().onPrimary; }, .fontSize = 14, .height = 48,
                                .padding = {16, 8, 20, 8}, .radius = 16, .elevated = true});
  wideAdd_->setParent(this);
  // The label's width follows the language: place the button again once it has its new text.
  onTextRefresh(wideAdd_, [this] { QTimer::singleShot(0, this, [this] { relayout(); }); });

  if (deps_.pages) {
    auto& seam = deps_.pages->shell().propertyAdd;
    if (seam.onTrailChanged) {
      trailSubscription_ = seam.onTrailChanged([self] {
        if (self) self->updateAddButton();
      });
    }
    if (seam.onCreationStarted) {
      creationSubscription_ = seam.onCreationStarted([self](std::optional<std::string> parentId, PropertyType type) {
        if (!self) return;
        // The shell's own navigator comes first, the application's is the fallback; with neither,
        // the creation opens no page.
        Navigator* nav = self->deps_.navigator ? self->deps_.navigator : appNavigator();
        if (!nav) return;
        // The contract, agreement and payment are the route's defaults (a new contract starting now).
        nav->push("/tabview", ExtraMap{{"parentId", parentId.value_or(std::string())},
                                       {"propertyType", type},
                                       {"initialTab", 0}});
      });
    }
  }
  connect(&UiTheme::instance(), &UiTheme::changed, this, [this] { update(); });
  relayout();
}

HomeShell::~HomeShell() {
  // Its stop would lay out a shell that is going.
  QObject::disconnect(&tabSlide_, nullptr, this, nullptr);
  // Comes after the disconnect above, because stopping a running slide would otherwise call
  // relayout through stateChanged.
  tabSlide_.stop();
  propertiesSubscription_.reset();
  modalSubscription_.reset();
  appRouteObserver().unsubscribe(this);
  controller_.removeListener(controllerListener_);
  // The service keeps its reference until a later shell replaces it; a dangling one would crash.
  if (NavigationService::instance().bottomNavController() == &controller_)
    NavigationService::instance().setBottomNavController(nullptr);
}

// Prefers the registered builder for the tab. If there is none, or it returns null, an
// EmptyTabView takes the place, with the account panel on the settings tab. The result therefore
// is never null, which the layout code relies on.
QWidget* HomeShell::buildPage(int position, const ExtraMap& screenParams) {
  if (position == kAddSlot) {
    auto* empty = new QWidget;
    empty->setFixedSize(0, 0);
    return empty;
  }
  const auto infos = homeTabInfos();
  const HomeTabInfo& info = infos[size_t(itemOfPosition(position))];
  if (deps_.pages) {
    if (const HomeTabBuilder* builder = deps_.pages->homeTab(info.tab)) {
      // selectedPage_ is set before the pages are built, so the page shown first is told that it
      // is selected.
      HomeTabArgs args{info.tab, selectedPage_ == position, screenParams};
      if (QWidget* page = (*builder)(args)) return page;
    }
  }
  std::optional<EmptyTabView::Account> account;
  if (info.tab == HomeTab::settings) {
    account = EmptyTabView::Account{deps_.userName, deps_.userEmail, deps_.logout,
                                    deps_.pages ? deps_.pages->shell().accountEntries()
                                                : std::vector<AccountMenuEntry>{}};
  }
  return new EmptyTabView(info.titleKey, std::move(account));
}

// The narrow layout follows the controller directly, the wide one follows selectedPage_. The two
// can differ briefly while onControllerChanged defers its update.
int HomeShell::currentPage() const { return narrow() ? controller_.currentIndex() : selectedPage_; }

// Entry point for taps on the bar and the rail. On the properties tab the add slot opens the sheet
// and leaves the selection as it is.
void HomeShell::selectPage(int position) {
  if (propertiesCurrent() && position == kAddSlot) {
    openAddPropertySheet();
    return;
  }
  // Set before the jump, so that onControllerChanged finds its index already selected and takes
  // the branch without a deferred update.
  selectedPage_ = position;
  controller_.jumpTo(position);
  HomeTabVisibility::instance().setIndex(position);
  updateAddButton();
}

// Handles three cases: the add slot is sent back to a real page, an index that selectPage has
// already stored just updates the bookkeeping, and a jump from elsewhere is adopted on the next
// event loop turn.
void HomeShell::onControllerChanged(int index) {
  // The add slot is never a page, in either layout (a wide shell would otherwise show nothing).
  if (index != kAddSlot) startTabSlide(shownPage_);
  if (index == kAddSlot) {
    // The way back is computed from the page before the jump, and now, as previousPage_ may change
    // before the timer fires. The jump itself runs after this notification has returned.
    const int target = skipAddSlot(previousPage_);
    QTimer::singleShot(0, this, [this, target] {
      controller_.jumpTo(target);
      selectedPage_ = target;
      HomeTabVisibility::instance().setIndex(target);
      previousPage_ = target;
      updateAddButton();
    });
    return;
  }
  if (selectedPage_ == index) {
    previousPage_ = index;
    updateAddButton();
    return;
  }
  // The timer has the shell as its context, so it doesn't fire on a destroyed shell.
  QTimer::singleShot(0, this, [this, index] {
    selectedPage_ = index;
    HomeTabVisibility::instance().setIndex(index);
    previousPage_ = index;
    updateAddButton();
  });
}

// Attaches on every show, since the shell may sit in another route by then; the work after the
// first frame is queued once.
void HomeShell::showEvent(QShowEvent*) {
  attach();
  if (!firstFrameDone_) {
    firstFrameDone_ = true;
    QTimer::singleShot(0, this, [this] { afterFirstFrame(); });
  }
}

void HomeShell::attach() {
  QWidget* route = routeOf(this);
  if (route) {
    appRouteObserver().subscribe(this, route);
    if (appRouteObserver().isTopmost(route)) HomeTabVisibility::instance().setCovered(false);
  }
  // Resting on the add slot outside the properties tab would show no page, so the controller is
  // moved to the properties position after the show event.
  if (!propertiesCurrent() && controller_.currentIndex() == kAddSlot) {
    QTimer::singleShot(0, this, [this] { controller_.jumpTo(kPropertiesPosition); });
  }
  attached_ = true;
}

void HomeShell::afterFirstFrame() {
  refreshDashboardData();
  if (!deps_.showcase) return;
  auto flags = deps_.showcase;
  QPointer<HomeShell> self(this);
  // The lambda captures nothing and takes its data as parameters, because those are copied into
  // the coroutine while the temporary lambda dies at the end of this statement.
  [](std::shared_ptr<ShowcaseFlags> flags, QPointer<HomeShell> self) -> QCoro::Task<> {
    const bool due = co_await flags->shouldShowMainBottomNav();
    // Checked again after the wait: a shell closed in the meantime must not mark the tour as
    // shown.
    if (due && self) co_await flags->markMainBottomNavShown();
  }(flags, self);
}

// Runs after the first frame and on each return from a covering route. It reloads at once if the
// properties are loaded or the seam can't tell; otherwise it waits for them to settle and reloads
// then.
void HomeShell::refreshDashboardData() {
  if (!deps_.pages) return;
  auto& seam = deps_.pages->shell().dashboardRefresh;
  // Back from a page that changed nothing: the figures shown are the store's still.
  if (seam.reloadsCurrent && seam.reloadsCurrent()) return;
  if (!seam.propertiesLoaded || !seam.onPropertiesSettled || seam.propertiesLoaded()) {
    seam.sendReloads();
    return;
  }
  // Drops a wait left from an earlier call, so that one settling doesn't send the reloads twice.
  propertiesSubscription_.reset();
  QPointer<HomeShell> self(this);
  propertiesSubscription_ = seam.onPropertiesSettled([self] {
    if (!self) return;
    // Ended after this call returns: the seam is still calling its listeners.
    QTimer::singleShot(0, self, [self] {
      if (self) self->propertiesSubscription_.reset();
    });
    self->deps_.pages->shell().dashboardRefresh.sendReloads();
  });
  // Fetches after subscribing, so that a result which settles during the call is not missed.
  if (seam.fetchProperties) seam.fetchProperties();
}

// The published value comes back through the constructor's subscription, which sets modalOpen_ and
// updates the add buttons.
void HomeShell::didPushNext() {
  modalOpenStream().publish(true);
  HomeTabVisibility::instance().setCovered(true);
}

void HomeShell::didPopNext() {
  modalOpenStream().publish(false);
  HomeTabVisibility::instance().setCovered(false);
  refreshDashboardData();
  updateAddButton();
}

// The colour of the type that would be added at the end of the trail. Any missing link in the
// chain, and the "/home" route itself, gives the primary colour.
QColor HomeShell::addColor() const {
  if (!deps_.pages) return theme().primaryColor;
  const auto& seam = deps_.pages->shell().propertyAdd;
  if (!seam.trailEnd) return theme().primaryColor;
  const auto last = seam.trailEnd();
  if (!last || last->routePath == "/home") return theme().primaryColor;
  const QVariant type = last->arguments.value("propertyType");
  if (!type.isValid()) return theme().primaryColor;
  const auto child = childPropertyType(type.toString());
  if (!child || !seam.typeColor) return theme().primaryColor;
  return seam.typeColor(*child);
}

// Two answers in one: shown tells whether the wide button belongs on screen, the result which type
// it adds. shown can be true with an empty result, and the button then has the general label and
// the primary colour. A room gets no button.
std::optional<PropertyType> HomeShell::wideButtonChildType(bool& shown) const {
  shown = false;
  if (!propertiesCurrent() || modalOpen_ || !deps_.pages) return std::nullopt;
  const auto& seam = deps_.pages->shell().propertyAdd;
  if (!seam.trailEnd || !seam.chooser) return std::nullopt;
  const auto last = seam.trailEnd();
  if (!last) return std::nullopt;
  const QString type = last->arguments.value("propertyType").toString();
  if (type == "room") return std::nullopt;
  shown = true;
  return childPropertyType(type);
}

// At "/home" the sheet adds a site without a parent. Deeper in the trail it adds the child type of
// the last entry under that entry's parentId, and if the type has no child nothing opens.
void HomeShell::openAddPropertySheet() {
  if (!deps_.pages) return;
  const auto& seam = deps_.pages->shell().propertyAdd;
  if (!seam.trailEnd || !seam.chooser) return;
  const auto last = seam.trailEnd();
  if (!last) return;
  std::optional<std::string> parent;
  PropertyType child = PropertyType::site;
  if (last->routePath != "/home") {
    const QVariant parentId = last->arguments.value("parentId");
    // An invalid or null value leaves the parent empty rather than passing on an empty id.
    if (parentId.isValid() && !parentId.isNull()) parent = parentId.toString().toStdString();
    const auto type = childPropertyType(last->arguments.value("propertyType").toString());
    if (!type) return;
    child = *type;
  }
  QWidget* content = seam.chooser(parent, child);
  if (!content) return;
  (void)showAppBottomSheet(content, this, {.titleKey = [child] { return translate("addProperty", {}, {{"label", typeLabel(child)}}); }});
}

void HomeShell::setAddShown(bool shown) {
  // updateAddButton runs on every resize, so an unchanged state must not restart the animations.
  if (shown == addShown_) return;
  addShown_ = shown;
  // While it fades out the button is still visible but lets clicks through to what lies beneath.
  addButton_->setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
  for (QVariantAnimation* a : {&addFade_, &addScale_}) {
    a->stop();
    // A change in mid-animation starts over from the full end value, not from the current one.
    a->setStartValue(shown ? 0.0 : 1.0);
    a->setEndValue(shown ? 1.0 : 0.0);
    a->start();
  }
}

// Call this after a change to the page, the modal state, the trail or the window size. The round
// button needs the narrow layout, the labelled one the wide, so they don't show together.
void HomeShell::updateAddButton() {
  setAddShown(narrow() && propertiesCurrent() && !modalOpen_);
  bool wideShown = false;
  const auto child = wideButtonChildType(wideShown);
  wideShown = wideShown && !narrow();
  if (wideShown) {
    // The label is a function, with child copied into it, so a language change can produce the
    // text anew.
    wideAdd_->setLabel(UiString([child] {
      return translate("addProperty", {}, {{"label", child ? typeLabel(*child) : translate("property")}});
    }));
    wideAdd_->adjustSize();
  }
  wideAdd_->setVisible(wideShown);
  // Comes last, as the placement depends on the visibility and label width set above.
  relayout();
}

void HomeShell::startTabSlide(int from) {
  const int to = controller_.currentIndex();
  // The controller has already moved when this runs, so the page left behind must be passed in.
  // Nothing slides in the wide layout, in a hidden shell, from the add slot or onto the same page.
  if (!narrow() || !isVisible() || from < 0 || from == kAddSlot || from == to) return;
  // Ends a slide still under way before slideFrom_ is replaced, so its old page gets hidden.
  settleTabSlide();
  slideFrom_ = from;
  tabSlide_.start();
  relayout();
}

void HomeShell::settleTabSlide() {
  if (tabSlide_.state() != QAbstractAnimation::Running) return;
  // Jumps to the end first, so the value reaches 1 instead of staying midway.
  tabSlide_.setCurrentTime(tabSlide_.duration());
  tabSlide_.stop();
}

// Moves both pages side by side. From position 0 to 1 in an area 400 wide, t = 0.25 puts the old
// page at -100 and the new one at 300; at t = 1 they stand at -400 and 0.
void HomeShell::placeSlidingPages() {
  const int from = slidingFrom(), to = currentPage();
  if (from < 0 || !narrow()) return;
  const qreal t = tabSlide_.currentValue().toReal();
  // The later position comes in from the trailing edge; right to left reads the other way.
  int direction = to > from ? 1 : -1;
  if (layoutDirection() == Qt::RightToLeft) direction = -direction;
  const int w = pageArea_->width();
  pages_[size_t(from)]->move(int(std::lround(-direction * t * w)), 0);
  pages_[size_t(to)]->move(int(std::lround(direction * (1 - t) * w)), 0);
}

void HomeShell::updateBar() { bar_->setConfiguration(barConfigurationFor(currentPage())); }

// Goes through updateAddButton rather than straight to relayout, because a resize can cross the
// line between narrow and wide and so change which button shows.
void HomeShell::resizeEvent(QResizeEvent*) { updateAddButton(); }

bool HomeShell::eventFilter(QObject* watched, QEvent* event) {
  if (watched == rail_ && event->type() == QEvent::Resize && !narrow()) relayout();
  // relayout resizes the slot itself, which leads back here. By then the banner has its new
  // height, so the comparison ends the loop.
  if (watched == bannerSlot_ && event->type() == QEvent::Resize && banner_->height() != bannerHeight()) relayout();
  return QWidget::eventFilter(watched, event);
}

int HomeShell::bannerHeight() const {
  if (!banner_) return 0;
  // The slot folds the banner through its maximum height: 0 gives 0, 32 gives 32, and a slot
  // without a limit gets the full 50.
  return bannerSlot_ ? std::min(kBannerHeight, bannerSlot_->maximumHeight()) : kBannerHeight;
}

// The one place that sets geometry and page visibility, safe to repeat at any time because it
// derives everything from the current state. The animations call it at their steps too, so it
// should stay cheap.
void HomeShell::relayout() {
  const int w = width(), h = height();
  const int current = currentPage();
  // During a slide two pages are visible, the current one and the one leaving.
  const int from = narrow() ? slidingFrom() : -1;
  for (int i = 0; i < TabController::kPositions; ++i)
    pages_[size_t(i)]->setVisible((i == current || i == from) && i != kAddSlot);
  // Remembered as the starting page of the next slide, since the controller no longer knows it
  // when its listener runs.
  if (current != kAddSlot) shownPage_ = current;
  if (narrow()) {
    rail_->hide();
    wideAdd_->hide();
    bar_->show();
    updateBar();
    pageArea_->setGeometry(0, 0, w, h);
    // A shell 360 wide gives a bar of 344, one 800 wide gives 440. Below 296 the minimum of 280
    // wins and eats into the margins.
    const int barW = std::max(HomeBottomBar::kMinWidth, std::min(w - 2 * kBarMargin, kBarMaxWidth));
    const int barY = h - HomeBottomBar::kHeight - kBarMargin;
    bar_->setGeometry((w - barW) / 2, barY, barW, HomeBottomBar::kHeight);
    bar_->raise();
    if (banner_) {
      // Stands directly on the bar: with a height of 800 the bar starts at 728, and a full banner
      // at 678.
      banner_->setGeometry(kBarMargin, barY - bannerHeight(), std::max(w - 2 * kBarMargin, 0), bannerHeight());
      for (auto* c : banner_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) c->setGeometry(banner_->rect());
      banner_->raise();
    }
    // Once the animation has ended, addShown_ alone decides the size.
    const qreal scale = addScale_.state() == QAbstractAnimation::Running ? addScale_.currentValue().toReal()
                                                                          : (addShown_ ? 1.0 : 0.0);
    // The overshoot can push the scale below 0, which is cut off here; above 1 it is kept, so 1.05
    // gives 58 pixels.
    const int edge = int(kAddButtonSize * std::max<qreal>(scale, 0));
    addButton_->setFixedSize(std::max(edge, 1), std::max(edge, 1));
    // Centred on the bar at every size, so the button grows from its middle.
    addButton_->move(w / 2 - edge / 2, barY + HomeBottomBar::kHeight / 2 - edge / 2);
    addButton_->setVisible(edge > 0);
    addButton_->raise();
  } else {
    bar_->hide();
    addButton_->hide();
    rail_->show();
    // The add slot has no rail item, so the properties item is marked while the selection rests
    // there.
    rail_->setSelectedIndex(itemOfPosition(selectedPage_ == kAddSlot ? kPropertiesPosition : selectedPage_));
    // The page keeps the collapsed rail's room: the widened rail lies over it, so nothing moves.
    const int railW = NavigationRailPanel::kCollapsed;
    // The rail decides its own width; just its height is set here. When it widens, the event
    // filter brings the layout back.
    rail_->setGeometry(0, 0, rail_->width(), h);
    const int bannerH = bannerHeight();
    pageArea_->setGeometry(railW, 0, std::max(w - railW, 0), h - bannerH);
    if (banner_) {
      banner_->setGeometry(railW, h - bannerH, std::max(w - railW, 0), bannerH);
      for (auto* c : banner_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) c->setGeometry(banner_->rect());
    }
    if (wideAdd_->isVisible()) {
      // Sits 24 pixels from the right edge and 24 above the banner, sized to its current label.
      const QSize s = wideAdd_->sizeHint();
      wideAdd_->setGeometry(w - s.width() - 24, h - bannerH - s.height() - 24, s.width(), s.height());
      wideAdd_->raise();
    }
    rail_->raise();
  }
  // This puts every page back at the origin, so the sliding pair must be offset after it.
  for (auto* page : pages_) page->setGeometry(pageArea_->rect());
  placeSlidingPages();
}

}  // namespace tenvora
