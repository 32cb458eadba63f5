/*
 * Lays out a fixed header, a swipeable pager and a banner slot, and keeps the tab strip and the
 * pager on the same tab through currentTab_. Segment presses and page requests go through
 * selectTab, which moves the pager; a swipe comes back the other way through onPagerMoved. Both
 * paths call ensurePage, which builds a missing page from the builders in deps_ and hands it the
 * tab's state holders. A request that carries a different unit first replaces the unit copies and
 * rebuilds the pages made from the old ones.
 */
#include "features/details/presentation/tabview/PropertyTabView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

#include "core/ui/assets/ControlAssets.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/buttons/SlidingSegmentedControl.h"
#include "core/ui/messages/MessageAnchor.h"
#include "core/ui/motion/Curves.h"
#include "core/ui/navigation/Navigator.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/SwipePageView.h"
#include "core/ui/text/UiString.h"

namespace tenvora {
namespace {
constexpr int kStripInset = 8;
// Equals inset 8 + button 40 + gap 8, so it has to change together with kStripInset or kBackSize.
constexpr int kBackRoom = 56;
constexpr int kBackSize = 40;
constexpr int kThumbSlideMs = 200;

struct TabLook {
  const char* key;
  UiIcon icon;
};
// The order must match UnitTab, because the same index picks the look, the button, the holders and
// the page. The keys are resolved through UiString, so the language callback can set the labels
// again from this table.
const std::array<TabLook, kUnitTabCount>& tabLooks() {
  static const std::array<TabLook, kUnitTabCount> looks{{{"asset", icons::building()},
                                                         {"tenant", icons::account()},
                                                         {"lease", icons::sheetTitle()},
                                                         {"ledger", icons::payments()}}};
  return looks;
}

QEasingCurve pageCurve() { return cubicCurve(0.25, 0.1, 0.25, 1.0); }
}  // namespace

PropertyTabView::PropertyTabView(TabViewArgs args, PropertyTabViewDeps deps, QWidget* parent)
    : QWidget(parent), args_(std::move(args)), deps_(std::move(deps)) {
  ensureControlAssets();
  // These copies follow the unit as tab requests change it, while args_ keeps the values the view
  // was opened with.
  propertyId_ = args_.propertyId;
  propertyType_ = args_.propertyType;
  parentId_ = args_.parentId;
  currentTab_ = args_.initialTab;

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  header_ = new QWidget(this);
  header_->setFixedHeight(kHeaderHeight);
  buildHeader(header_);
  setMessageAnchor(header_);
  column->addWidget(header_);

  pager_ = new SwipePageView(this);
  // The count and the first jump come before onPositionChanged is set, so the jump does not reach
  // onPagerMoved; the first page is built explicitly further down.
  pager_->setPageCount(kUnitTabCount);
  pager_->jumpTo(currentTab_);
  pager_->onPositionChanged = [this](double position) { onPagerMoved(position); };
  column->addWidget(pager_, 1);

  QWidget* banner = deps_.banner ? deps_.banner() : nullptr;
  // A missing builder and a builder that returns null both end here, so the layout keeps the same
  // height with or without a banner.
  if (!banner) banner = new QWidget;
  banner->setParent(this);
  banner->setFixedHeight(kBannerHeight);
  column->addWidget(banner);

  ensurePage(currentTab_);
  language_ = onUiTextsChanged([this] {
    // The label texts decide the segment widths, so the widths are worked out again once all
    // labels are replaced.
    for (int i = 0; i < kUnitTabCount; ++i) buttons_[size_t(i)]->setLabel(UiString(tabLooks()[size_t(i)].key));
    segments_->updateSegmentWidths();
  });
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
}

PropertyTabView::~PropertyTabView() {
  // Pages go before their holders, so no page outlives the state holder it reads.
  pager_->setPageCount(0);
  // Child widgets would otherwise be deleted only in the QWidget destructor, after the members
  // holding these state holders are gone. Entries are null for tabs that were never built. The
  // holders shared by the tabs close last.
  for (auto& h : holders_)
    if (h) h->closeAll();
  unitHolders_->closeAll();
}

void PropertyTabView::buildHeader(QWidget* header) {
  strip_ = new QScrollArea(header);
  strip_->setFrameShape(QFrame::NoFrame);
  strip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  strip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The control keeps its own size from adjustSize: it is centred when narrower than the viewport
  // and scrolls when wider.
  strip_->setWidgetResizable(false);
  strip_->setAlignment(Qt::AlignCenter);
  strip_->setStyleSheet("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }");

  std::vector<SlidingSegmentedControl::Segment> segments;
  for (int i = 0; i < kUnitTabCount; ++i) {
    const auto& look = tabLooks()[size_t(i)];
    // A function instead of a fixed colour, so the tint can be read again after currentTab_ or the
    // theme changes.
    auto tint = [this, i] { return currentTab_ == i ? QColor(Qt::white) : theme().primary; };
    auto* button = new CraftedButton({.label = UiString(look.key),
                                      .icon = look.icon,
                                      .iconColor = tint,
                                      .iconSize = 18,
                                      .backgroundColor = QColor(Qt::transparent),
                                      .labelColor = tint,
                                      .fontSize = 13,
                                      .fontWeight = 700,
                                      .padding = {12, 6, 12, 6},
                                      .transparent = true,
                                      .passive = true});
    button->setObjectName(QStringLiteral("tabButton%1").arg(i));
    buttons_[size_t(i)] = button;
    segments.push_back({i, button});
  }
  segments_ = new SlidingSegmentedControl({.segments = std::move(segments),
                                           .selected = currentTab_,
                                           .onValueChanged = [this](int key) { selectTab(key); },
                                           .innerPadding = 4,
                                           .trackRadius = 20,
                                           .thumbRadius = 16,
                                           .slideDuration = std::chrono::milliseconds(kThumbSlideMs),
                                           .slideCurve = cubicCurve(0.67, 0.03, 0.65, 0.09)});
  segments_->adjustSize();
  strip_->setWidget(segments_);

  back_ = new CraftedButton({.onPressed =
                                 [this] {
                                   // Checked again at the press, since the button's visibility
                                   // dates from the last placeBack.
                                   if (Navigator* nav = navigator(); nav && nav->canPop()) nav->pop();
                                 },
                             .icon = icons::arrowBack(),
                             .iconSize = 24,
                             .backgroundColor = [] { return theme().dark ? material::grey700() : QColor(0xE0E0E0); },
                             .padding = {8, 8, 8, 8},
                             .radius = 20},
                            header);
  back_->setMinimumSize(kBackSize, kBackSize);

  stripMotion_ = new QVariantAnimation(this);
  stripMotion_->setDuration(kTabAnimationMs);
  stripMotion_->setEasingCurve(easeInOutCurve());
  connect(stripMotion_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& v) { strip_->horizontalScrollBar()->setValue(int(std::lround(v.toDouble()))); });
}

Navigator* PropertyTabView::navigator() const { return deps_.navigator ? deps_.navigator : appNavigator(); }

// With a header 400 wide and a page to go back to, the strip starts at 56 and is 400 - 56 - 8 =
// 336 wide; without one it starts at 8 and is 384 wide. The width is held at 0 or more for very
// narrow headers.
void PropertyTabView::placeBack() {
  const bool canPop = navigator() && navigator()->canPop();
  back_->setVisible(canPop);
  const int left = canPop ? kBackRoom : kStripInset;
  const int h = kHeaderHeight - 2 * kStripInset;
  strip_->setGeometry(left, kStripInset, std::max(0, header_->width() - left - kStripInset), h);
  back_->setGeometry(kStripInset, kStripInset, kBackSize, h);
}

void PropertyTabView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // placeBack measures header_, so the header takes the new width first.
  header_->resize(width(), kHeaderHeight);
  placeBack();
}

void PropertyTabView::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  placeBack();
  if (firstShown_) return;
  firstShown_ = true;
  QPointer<PropertyTabView> self(this);
  // Waits for the event loop because scrollTabButtonIntoView gives up while the strip is hidden or
  // the button has no width yet.
  QTimer::singleShot(0, this, [self] {
    if (self) self->scrollTabButtonIntoView(self->currentTab_);
  });
}

void PropertyTabView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), theme().dark ? QColor(Qt::black) : QColor(Qt::white));
}

QWidget* PropertyTabView::pageAt(int index) const { return pager_->pageAt(index); }

void PropertyTabView::ensurePage(int index) {
  // Makes the call repeatable, and lets onPagerMoved pass neighbours beyond either end, such as -1
  // or 4.
  if (index < 0 || index >= kUnitTabCount || pager_->pageAt(index)) return;
  // Made once and kept when the page is replaced, so a rebuilt page finds the same state holders.
  if (!holders_[size_t(index)]) {
    holders_[size_t(index)] = std::make_unique<TabPageHolders>();
    holders_[size_t(index)]->setUnit(unitHolders_.get());
  }
  QWidget* page = buildPage(index);
  if (!page) page = new QWidget;  // a tab whose feature is not in this build
  pager_->setPage(index, page);
  // The lease tab reports the unit's lease errors, the tenant tab's too, so it lives beside it.
  if (UnitTab(index) == UnitTab::tenant) ensurePage(int(UnitTab::lease));
}

// Needs holders_[index] to exist, which ensurePage sees to. Returns null when the tab's builder is
// unset.
QWidget* PropertyTabView::buildPage(int index) {
  TabPageHolders& holders = *holders_[size_t(index)];
  switch (UnitTab(index)) {
    case UnitTab::asset:
      if (!deps_.asset) return nullptr;
      return deps_.asset({propertyId_, propertyType_, parentId_, requester()}, holders);
    case UnitTab::tenant:
      if (!deps_.pages.tenant) return nullptr;
      return deps_.pages.tenant({propertyId_, propertyType_, requester()}, holders);
    case UnitTab::lease:
      if (!deps_.pages.lease) return nullptr;
      // The contract, agreement and payment stay those of the opening even on a rebuild; only the
      // unit comes from the current copies.
      return deps_.pages.lease(
          {args_.contract, args_.agreement, args_.payment, propertyId_, propertyType_, requester()}, holders);
    case UnitTab::ledger:
      if (!deps_.pages.ledger) return nullptr;
      return deps_.pages.ledger({propertyId_, propertyType_, args_.initialContractIdToExpand}, holders);
  }
  return nullptr;
}

void PropertyTabView::rebuildPages() {
  // The asset page made the new unit and carries on with it itself; the others show the unit anew.
  for (int i = 1; i < kUnitTabCount; ++i) {
    // A page not built yet needs nothing: it reads the new copies when it is first shown.
    if (!pager_->pageAt(i)) continue;
    // The slot must be emptied, or ensurePage would return early. Rebuilding the tenant tab also
    // asks for the lease tab, which still has its old page and is left alone until its own turn in
    // this loop.
    pager_->setPage(i, nullptr);
    ensurePage(i);
  }
}

RequestTab PropertyTabView::requester() {
  QPointer<PropertyTabView> self(this);
  return [self](int index, TabRequest request) {
    if (self) self->requestTab(index, std::move(request));
  };
}

void PropertyTabView::requestTab(int index, TabRequest request) {
  QPointer<PropertyTabView> self(this);
  // Deferred so that the calling page has returned before rebuildPages may replace it.
  QTimer::singleShot(0, this, [self, index, request = std::move(request)] {
    if (!self) return;
    if (request.propertyId && request.propertyType) {
      // Compared before the copies are overwritten. A request without parentId counts as the same
      // parent, so repeating the current id and type only switches the tab.
      const bool changed = *request.propertyId != self->propertyId_ || *request.propertyType != self->propertyType_ ||
                           (request.parentId && *request.parentId != self->parentId_);
      self->propertyId_ = *request.propertyId;
      self->propertyType_ = *request.propertyType;
      if (request.parentId) self->parentId_ = *request.parentId;
      // Runs after the copies are set, because buildPage reads them.
      if (changed) self->rebuildPages();
    }
    self->selectTab(index);
  });
}

void PropertyTabView::selectTab(int index) {
  if (index < 0 || index >= kUnitTabCount) return;
  // Set before the pager moves, so the position it arrives at already matches and onPagerMoved has
  // nothing left to change.
  currentTab_ = index;
  segments_->setSelected(index);
  // The target page has to be in place before the animation slides towards it.
  ensurePage(index);
  pager_->animateTo(index, std::chrono::milliseconds(kTabAnimationMs), pageCurve());
  scrollTabButtonIntoView(index);
  update();
}

void PropertyTabView::onPagerMoved(double position) {
  // Pages next to the moving position come into sight: build them first.
  ensurePage(int(std::floor(position)));
  // At position 1.3 the two calls cover tabs 1 and 2; at exactly 2.0 both name tab 2 and the
  // second does nothing.
  ensurePage(int(std::ceil(position)));
  // While the pages move to a chosen tab they pass the ones between; the strip keeps the chosen one.
  if (pager_->motion()->state() == QAbstractAnimation::Running) return;
  // The selection flips halfway: dragging from tab 1, position 1.4 still gives 1 and 1.5 gives 2.
  const int rounded = int(std::lround(position));
  if (rounded == currentTab_) return;
  currentTab_ = rounded;
  segments_->setSelected(rounded);
  scrollTabButtonIntoView(rounded);
  update();
}

void PropertyTabView::scrollTabButtonIntoView(int index) {
  if (index < 0 || index >= kUnitTabCount) return;
  CraftedButton* button = buttons_[size_t(index)];
  QScrollBar* bar = strip_->horizontalScrollBar();
  if (!strip_->isVisible() || !button || button->width() <= 0) return;
  const QPoint buttonLeft = button->mapToGlobal(QPoint(0, 0));
  const QPoint viewportLeft = strip_->viewport()->mapToGlobal(QPoint(0, 0));
  // Moves the button's centre onto the viewport's centre, using global coordinates as their common
  // ground. With the bar at 0, a button at 250 of width 80 and a viewport at 56 of width 336, the
  // target is 0 + 290 - 224 = 66. A negative result for a button near the left end is clamped to
  // the bar's minimum.
  const double target = bar->value() + (buttonLeft.x() + button->width() / 2.0) -
                        (viewportLeft.x() + strip_->viewport()->width() / 2.0);
  const double clamped = std::clamp(target, double(bar->minimum()), double(bar->maximum()));
  // Stopped before the bar's value is taken as the new start, so an earlier slide cannot pull the
  // strip back to its old target.
  stripMotion_->stop();
  if (clamped == bar->value()) return;
  stripMotion_->setStartValue(double(bar->value()));
  stripMotion_->setEndValue(clamped);
  stripMotion_->start();
}

}  // namespace tenvora
