/*
 * Checks how the tab view reads its arguments, when it builds its pages, and how requests, swipes
 * and taps move it between four tabs. Fixture supplies page builders that return empty widgets and
 * record their inputs, so a test can compare what each page was given and when. It also keeps the
 * request callbacks, which lets a test act as the asset or tenant page. Changes are checked after
 * settle(), since tab changes and animations finish later than the call that starts them.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>

#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/buttons/SlidingSegmentedControl.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/widgets/SwipePageView.h"
#include "features/details/presentation/tabview/PropertyTabView.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RenderToPng.h"

using namespace tenvora;

namespace {

DateTime at(const char* iso) { return DateTime::parse(iso).value(); }

// A stand-in state holder: counts how often it was made and whether it was closed.
struct FakeHolder {
  static inline int made = 0;
  bool closed = false;
  FakeHolder() { ++made; }
  void close() { closed = true; }
  bool isClosed() const { return closed; }
};

struct Built {
  int tab;
  std::string propertyId;
  PropertyType type;
  std::string parentId;
  FakeHolder* holder;
};

// The builders made by deps() capture this fixture, so it must outlive the view; the tests declare
// it first for that reason.
struct Fixture {
  std::vector<Built> builds;
  RequestTab assetRequest, tenantRequest;
  // Weak pointers, so the fixture does not itself keep a holder alive after the view has let go of
  // it.
  std::vector<std::weak_ptr<FakeHolder>> holders;

  PropertyTabViewDeps deps() {
    PropertyTabViewDeps d;
    // Asks the tab's own store for the holder, and the factory runs only if the store needs a new
    // one. A rebuilt page therefore gets its old holder, which is then listed here twice. The
    // builders copy this lambda because it is local to deps().
    auto hold = [this](TabPageHolders& h) {
      auto made = h.holder<FakeHolder>([] { return std::make_shared<FakeHolder>(); });
      holders.push_back(made);
      return made.get();
    };
    d.asset = [this, hold](const AssetPageInputs& in, TabPageHolders& h) -> QWidget* {
      assetRequest = in.onRequestTab;
      builds.push_back({0, in.propertyId, in.propertyType, in.parentId, hold(h)});
      return new QWidget;
    };
    d.pages.tenant = [this, hold](const TenantPageInputs& in, TabPageHolders& h) -> QWidget* {
      tenantRequest = in.onRequestTab;
      builds.push_back({1, in.propertyId, in.propertyType, "", hold(h)});
      return new QWidget;
    };
    d.pages.lease = [this, hold](const LeasePageInputs& in, TabPageHolders& h) -> QWidget* {
      builds.push_back({2, in.propertyId, in.propertyType, "", hold(h)});
      return new QWidget;
    };
    d.pages.ledger = [this, hold](const LedgerPageInputs& in, TabPageHolders& h) -> QWidget* {
      // The record has no field for the contract to expand, so parentId carries it for tab 3, and
      // is empty when none was given.
      builds.push_back({3, in.propertyId, in.propertyType, in.initialContractIdToExpand.value_or(""), hold(h)});
      return new QWidget;
    };
    return d;
  }
  // Searches from the back for the newest build of a tab and gives null if it was never built. The
  // pointer goes into the vector, so it is invalid once another page is built.
  const Built* last(int tab) const {
    for (auto it = builds.rbegin(); it != builds.rend(); ++it)
      if (it->tab == tab) return &*it;
    return nullptr;
  }
};

// The first drain lets queued work start its animations, and the second delivers what their end
// has posted.
void settle(PropertyTabView& view) {
  test::drainEvents();
  test::settleAnimations(&view);
  test::drainEvents();
}

}  // namespace

TEST(TabViewArgs, DefaultsWrongTypesAndTabRange) {
  // The time is passed in, so the default contract start can be compared exactly.
  const DateTime now = at("2026-03-04T10:00:00Z");
  const TabViewArgs none = TabViewArgs::from({}, now);
  EXPECT_EQ(none.propertyId, "");
  EXPECT_EQ(none.parentId, "");
  EXPECT_EQ(none.propertyType, PropertyType::site);
  EXPECT_EQ(none.initialTab, 0);
  EXPECT_EQ(none.contract.contractStartDate, now);
  EXPECT_FALSE(none.contract.isDurationPreferred);
  EXPECT_FALSE(none.contract.contractId);
  EXPECT_EQ(none.agreement, AgreementModel{});
  EXPECT_FALSE(none.initialContractIdToExpand);

  // Wrong types fall back one key at a time; the rest is read.
  const TabViewArgs mixed = TabViewArgs::from(
      ExtraMap{{"propertyId", 42}, {"parentId", std::string("P")}, {"propertyType", std::string("room")},
               {"initialTab", std::string("2")}, {"initialContractIdToExpand", std::string("c1")},
               {"contract", std::optional<ContractModel>()}},
      now);
  // 42 is not a string, and "room" and "2" are strings where an enum and an int are expected, so
  // each of the three takes its default.
  EXPECT_EQ(mixed.propertyId, "");
  EXPECT_EQ(mixed.parentId, "P");
  EXPECT_EQ(mixed.propertyType, PropertyType::site);
  EXPECT_EQ(mixed.initialTab, 0);
  EXPECT_EQ(mixed.initialContractIdToExpand, "c1");
  // An optional without a contract counts as no contract, so the start date is again the given
  // time.
  EXPECT_EQ(mixed.contract.contractStartDate, now);

  // Indexes are held to 0 to 3, the four tabs: -1 becomes 0 and 9 becomes 3.
  for (auto [given, kept] : std::vector<std::pair<int, int>>{{-1, 0}, {3, 3}, {9, 3}})
    EXPECT_EQ(TabViewArgs::from(ExtraMap{{"initialTab", given}}, now).initialTab, kept) << given;
  EXPECT_EQ(TabViewArgs::from(std::string("not a map"), now).initialTab, 0);
}

TEST(PropertyTabView, RequestFromAssetPageAdoptsTheUnitAndRebuildsTheOthers) {
  Fixture f;
  TabViewArgs args;
  args.parentId = "B1";
  args.propertyType = PropertyType::floor;
  // Made on the heap because the test deletes it midway to see what closing does.
  auto* view = new PropertyTabView(args, f.deps());
  view->resize(900, 700);
  view->show();
  settle(*view);
  ASSERT_NE(f.last(0), nullptr);
  EXPECT_EQ(f.last(1), nullptr);  // pages are built when first shown

  view->selectTab(3);  // passes tenant and lease on the way: all built with the empty id
  settle(*view);
  EXPECT_EQ(view->currentTab(), 3);
  ASSERT_NE(f.last(2), nullptr);
  FakeHolder* leaseHolder = f.last(2)->holder;
  const size_t assetBuilds = 1;

  // The request gives both an id and a type, which is what makes the view adopt the unit.
  f.assetRequest(1, {.propertyId = "F9", .propertyType = PropertyType::floor});
  EXPECT_EQ(view->currentTab(), 3);  // after the frame, not at once
  settle(*view);
  EXPECT_EQ(view->currentTab(), 1);
  EXPECT_EQ(view->segments()->selected(), 1);
  EXPECT_EQ(view->propertyId(), "F9");
  EXPECT_EQ(view->parentId(), "B1");  // none given: kept
  for (int tab : {1, 2, 3}) {
    ASSERT_NE(f.last(tab), nullptr);
    EXPECT_EQ(f.last(tab)->propertyId, "F9") << tab;
  }
  EXPECT_EQ(f.last(2)->holder, leaseHolder);  // the rebuilt page keeps its holder
  size_t assetCount = 0;
  for (const auto& b : f.builds) assetCount += b.tab == 0;
  // A second build of the page that sent the request would show up here as a count of 2.
  EXPECT_EQ(assetCount, assetBuilds);

  // Only an id, no type: the copies stay, the tab changes.
  const size_t before = f.builds.size();
  f.tenantRequest(2, {.propertyId = "other"});
  settle(*view);
  EXPECT_EQ(view->currentTab(), 2);
  EXPECT_EQ(view->propertyId(), "F9");
  EXPECT_EQ(f.builds.size(), before);

  // Closing the view closes every tab's holders; a late request does nothing.
  RequestTab late = f.tenantRequest;
  delete view;
  // A holder that is already gone cannot be locked and is skipped; one still alive must have been
  // closed.
  for (const auto& weak : f.holders)
    if (auto h = weak.lock()) { EXPECT_TRUE(h->closed); }
  // This request has an id and a type, like the one that was adopted earlier, but its view no
  // longer exists. The drain runs anything the call may have queued.
  late(0, {.propertyId = "x", .propertyType = PropertyType::room});
  test::drainEvents();
}

TEST(PropertyTabView, SwipeSelectsSegmentPastHalfWayAndStripClamps) {
  Fixture f;
  TabViewArgs args;
  args.initialTab = 3;
  args.initialContractIdToExpand = "c7";
  PropertyTabView view(args, f.deps());
  view.resize(1000, 700);
  view.show();
  settle(view);
  EXPECT_EQ(view.currentTab(), 3);
  ASSERT_NE(f.last(3), nullptr);
  EXPECT_EQ(f.last(3)->parentId, "c7");  // the ledger got the contract to expand
  // The strip is wider than its buttons: nothing to scroll, the offset stays 0.
  EXPECT_EQ(view.strip()->horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(view.strip()->horizontalScrollBar()->value(), 0);

  const int w = view.pager()->width();
  // Drags add up: with a pager 1000 wide, 400 stays short of the half-way 500 and keeps tab 3, and
  // 200 more makes 600 and selects tab 2 while the drag is still on.
  view.pager()->dragBy(w * 0.4);
  EXPECT_EQ(view.currentTab(), 3);
  view.pager()->dragBy(w * 0.2);  // past half-way back to the lease page
  EXPECT_EQ(view.currentTab(), 2);
  EXPECT_EQ(view.segments()->selected(), 2);
  view.pager()->endDrag();
  settle(view);
  EXPECT_EQ(view.pager()->currentPage(), 2);
}

TEST(PropertyTabView, NarrowStripCentresTheChosenButton) {
  Fixture f;
  PropertyTabView view(TabViewArgs{}, f.deps());
  view.resize(260, 600);
  view.show();
  settle(view);
  QScrollBar* bar = view.strip()->horizontalScrollBar();
  // Without room to scroll, the maximum would be 0 and both checks below would pass without
  // proving anything.
  ASSERT_GT(bar->maximum(), 0);
  view.selectTab(3);
  settle(view);
  EXPECT_EQ(bar->value(), bar->maximum());  // the last button centred as far as the clamp lets it
  view.selectTab(0);
  settle(view);
  EXPECT_EQ(bar->value(), 0);
}

TEST(PropertyTabView, TappingASegmentSelectsItsTab) {
  Fixture f;
  PropertyTabView view(TabViewArgs{}, f.deps());
  view.resize(900, 600);
  view.show();
  settle(view);
  CraftedButton* lease = view.tabButton(2);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), lease->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  // No button is held any more at the release, hence NoButton as the state, while LeftButton still
  // names the one that changed.
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), lease->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(lease, &press);
  QCoreApplication::sendEvent(lease, &release);
  settle(view);
  EXPECT_EQ(view.currentTab(), 2);
  EXPECT_EQ(view.segments()->thumbRect(), view.segments()->restingThumbRect());
}

namespace {

// A toast once dropped over the segments and took the taps meant for them.
TEST(PropertyTabView, AToastStandsBelowTheSegmentsAndLeavesThemClickable) {
  Fixture f;
  PropertyTabView view(TabViewArgs{}, f.deps());
  view.resize(900, 600);
  view.show();
  settle(view);
  showToast(&view, "Saved", {.description = QStringLiteral("A long description that widens the card.")});
  ToastView* toast = activeToast();
  ASSERT_NE(toast, nullptr);
  // The toast is measured where it comes to rest, not on its way there.
  test::settleAnimations(toast);
  for (int tab = 0; tab < 4; ++tab) {
    CraftedButton* segment = view.tabButton(tab);
    const QPoint middle = segment->mapTo(&view, segment->rect().center());
    // childAt gives the topmost widget at that point, which may be a child of the button, so a
    // descendant counts as a hit too.
    QWidget* hit = view.childAt(middle);
    EXPECT_TRUE(hit == segment || segment->isAncestorOf(hit)) << "segment " << tab;
  }
  // The active toast is looked up without naming a view, so it is taken down here and not left for
  // the next test.
  dismissActiveToast();
}

}  // namespace
