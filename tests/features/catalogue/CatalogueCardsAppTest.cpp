/*
 * Drives the property catalogue through the whole running app against a local backend. Seed writes
 * a small portfolio into the local store, and CardsWorld signs in, announces the seeded rows and
 * drills from level to level by card name. The tests then read ribbons, badges, footers and chips
 * from the live cards. Lease facts, refreshes and navigation finish later than the call that
 * starts them, so nearly every step waits on a condition and looks its page, level or card up
 * again rather than trusting an older pointer.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidgetAction>
#include <QMenu>

#include "app/providers/AppProviders.h"
#include "app/theme/AppTheme.h"
#include "core/l10n/LocaleController.h"
#include "core/ui/theme/NeutralColors.h"
#include "app/registry/ServiceRegistry.h"
#include "core/data/models/Agreement.h"
#include "core/data/models/Contract.h"
#include "core/data/models/Property.h"
#include "core/data/models/PropertyLog.h"
#include "core/data/models/Tenant.h"
#include "core/data/repository/DataRepository.h"
#include "core/foundation/DataChangeNotifier.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/cards/PopupActionMenu.h"
#include "core/l10n/Translate.h"
#include "core/ui/text/TextView.h"
#include "features/lease/presentation/LeaseBloc.h"
#include "features/property/presentation/PropertyBloc.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/navigation/NavigationService.h"
#include "core/ui/widgets/LazyGrid.h"
#include "features/property/domain/UnitOrdering.h"
#include "core/ui/search/AppSearchField.h"
#include "features/property/presentation/catalogue/CatalogueFilterHolder.h"
#include "features/property/presentation/catalogue/CatalogueSearchBar.h"
#include "features/property/presentation/catalogue/PropertyCataloguePage.h"
#include "features/property/presentation/catalogue/PropertyListView.h"
#include "features/property/presentation/catalogue/widgets/PropertyCard.h"
#include "features/property/presentation/catalogue/widgets/PropertyStatsHeader.h"
#include "features/property/presentation/catalogue/widgets/UnresolvedExpenseCard.h"
#include "features/property/presentation/catalogue/widgets/UnresolvedCountBadge.h"
#include "tests/support/AppHarness.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RenderToPng.h"
#include "tests/features/catalogue/CatalogueLooks.h"
#include "tests/support/CutTexts.h"
#include "app/root/RootApp.h"
#include "tools/local_backend/LocalBackend.h"
#include "tools/local_backend/LocalBackendHarness.h"

using namespace tenvora;
using namespace std::chrono_literals;

namespace {

// A portfolio in the local store: site S > building B > floors F1 (leased as a whole) and F2, rooms
// R1 (tenant assigned, no lease) and R2 (two unpaid expenses and an open issue) on F2.
struct Seed {
  // The constructor does all the work, so a temporary is enough to fill the store. Rows are
  // written parent before child and tenant before contract. Failed writes are reported with
  // EXPECT, because gtest's ASSERT macros cannot be used in a constructor; seeding then carries
  // on.
  explicit Seed(DataRepository& data, const std::string& owner) {
    const auto put = [&](const std::string& id, std::optional<std::string> parent, PropertyType type, const std::string& name) {
      Property p;
      p.propertyId = id;
      p.parentId = std::move(parent);
      p.userId = owner;
      p.propertyName = name;
      p.propertyType = type;
      // Only rooms get an area, which is what the later check for an "areaChip" on Room 102 relies
      // on.
      if (type == PropertyType::room) p.propertyArea = 42.4;
      EXPECT_TRUE(data.upsertLocalOnly(p));
    };
    put("S", std::nullopt, PropertyType::site, "Sunrise");
    put("B", "S", PropertyType::building, "Block A");
    put("F1", "B", PropertyType::floor, "Ground Floor");
    put("F2", "B", PropertyType::floor, "1st Floor");
    put("R1", "F2", PropertyType::room, "Room 101");
    put("R2", "F2", PropertyType::room, "Room 102");
    const auto tenant = [&](const std::string& id, const std::string& first, std::optional<std::string> last,
                            std::optional<std::string> assignedTo) {
      Tenant t;
      t.tenantId = id;
      t.userId = owner;
      t.tenantFirstName = first;
      t.tenantLastName = std::move(last);
      t.propertyId = std::move(assignedTo);
      EXPECT_TRUE(data.upsertLocalOnly(t));
    };
    tenant("T1", "Abebe", "Kebede", std::nullopt);  // the floor's leaseholder
    tenant("T2", "Sara", std::nullopt, "R1");       // assigned, no lease
    // The contract and the agreement are joined by contractId, and both name floor F1. They form
    // the single lease of the portfolio, the one that turns Ground Floor rented.
    Contract c;
    c.contractId = "C1";
    c.userId = owner;
    c.tenantId = "T1";
    c.propertyId = "F1";
    c.propertyType = PropertyType::floor;
    c.contractStartDate = DateTime::local(2024, 1, 1);
    EXPECT_TRUE(data.upsertLocalOnly(c));
    Agreement a;
    a.agreementId = "A1";
    a.contractId = "C1";
    a.userId = owner;
    a.propertyId = "F1";
    a.paymentCycle = 1;
    a.rentPrice = 1000;
    EXPECT_TRUE(data.upsertLocalOnly(a));
    int n = 0;
    // Gives L1 (120), L2 (80) and L3 (an issue, 0), all on R2 and none with a resolved date. The
    // tests depend on these totals: three open logs make the badge "3", and the two expenses add
    // up to 200.
    for (const auto& [type, amount] : std::vector<std::pair<std::string, double>>{{"expense", 120}, {"expense", 80}, {"issue", 0}}) {
      PropertyLog log;
      log.logId = "L" + std::to_string(++n);
      log.propertyId = "R2";
      log.userId = owner;
      log.logType = type;
      log.title = "Leak";
      log.amount = amount;
      log.createdAt = DateTime::local(2024, 5, 1);
      EXPECT_TRUE(data.upsertLocalOnly(log));
    }
  }
};

struct CardsWorld {
  // Built from the static options() because the harness takes its options at construction, before
  // any test body could set them.
  test::AppHarness app{options()};
  static test::AppHarness::Options options() {
    test::AppHarness::Options o;
    o.beforeStart = [](ServiceRegistry& r) {
      r.registerSingleton(std::make_shared<CatalogueTimings>(CatalogueTimings{0ms, 0ms, 300ms, 400ms}));
    };
    return o;
  }
  // Signed in as the landlord with the seeded portfolio read onto the catalogue tab.
  bool showSeededCatalogue() {
    // Stops with false at the first step that fails, so the caller's ASSERT_TRUE ends the test
    // there. Signing in has to precede seeding, since the landlord's user id becomes the owner of
    // every seeded row.
    if (!app.start()) return false;
    app.passSplash();
    if (!app.signInAsLandlord()) return false;
    Seed(*app.registry().get<DataRepository>(), app.landlord().userId);
    NavigationService::instance().goToTab(1);
    // The page may not exist yet right after the tab switch, hence the null check. Waiting for the
    // first load means the notification below reaches a page that is already there to read again.
    if (!app.waitFor([&] { return page() && page()->hasLoaded(); })) return false;
    DataChangeNotifier::instance().notify(DataType::property);  // the seeded rows
    // Six is S, B, F1, F2, R1 and R2. Waiting for the refresh to end as well keeps it from
    // replacing cards under the test's first steps.
    return app.waitFor([&] { return page()->allProperties().size() == 6 && !page()->isRefreshing(); });
  }
  // Looked up on every call and null when nothing is found, so conditions that can run before the
  // page exists must check it.
  PropertyCataloguePage* page() const { return app.find<PropertyCataloguePage>(); }
  // Opens the named card on a zero-based level and returns once the next level is the current one.
  // For example, open(0, "Sunrise") ends with currentLevel() at 1. The next page exists before the
  // transition is over, so existence alone is not enough.
  bool open(int level, const std::string& name) {
    if (!page()->levelPage(level) || !page()->levelPage(level)->open(name)) return false;
    if (!app.waitFor([&] { return page()->levelPage(level + 1) != nullptr; })) return false;
    test::settleAnimations(page());
    return app.waitFor([&] { return page()->currentLevel() == level + 1 && !page()->isNavigating(); });
  }
  // Polls until the card exists and returns null if the wait runs out. The pointer is good only
  // until the level is built again, so fetch it anew after anything that may refresh the list.
  PropertyCard* card(int level, const std::string& name) {
    PropertyCard* found = nullptr;
    app.waitFor([&] {
      auto* list = page()->levelPage(level);
      found = list ? list->cardOf(name) : nullptr;
      return found != nullptr;
    });
    return found;
  }
};

}  // namespace

TEST(CatalogueCardsApp, LevelsShowCardsRibbonsBadgesAndTheUnresolvedList) {
  CardsWorld w;
  ASSERT_TRUE(w.showSeededCatalogue());
  auto data = w.app.registry().get<DataRepository>();

  // Root: one site card, no header; its footer is the type button.
  PropertyCard* site = w.card(0, "Sunrise");
  ASSERT_NE(site, nullptr);
  EXPECT_EQ(site->footer().action, FooterAction::typeButton);
  EXPECT_EQ(w.page()->levelPage(0)->grid()->topWidget(), nullptr);
  EXPECT_EQ(w.page()->levelPage(0)->grid()->tileSize().height(), 360);

  ASSERT_TRUE(w.open(0, "Sunrise"));
  ASSERT_TRUE(w.open(1, "Block A"));
  auto* floors = w.page()->levelPage(2);
  EXPECT_NE(qobject_cast<PropertyStatsHeader*>(floors->grid()->topWidget()), nullptr);
  // The expected width is the tile's own width, so this pins only the height, 180, against 360 at
  // the root.
  EXPECT_EQ(floors->grid()->tileSize(), QSize(floors->grid()->tileSize().width(), 180));
  // The leased floor: rented, its tenant on the footer; the other floor is task-marked by its room's logs.
  // The lease facts arrive after the list: the level is built again with them.
  ASSERT_TRUE(w.app.waitFor([&] {
    auto* level = w.page()->levelPage(2);
    auto* f1 = level ? level->cardOf("Ground Floor") : nullptr;
    return f1 && f1->ribbon() == OccupancyRibbon::rented;
  }, 8000));
  // Fetched again because the level seen before the wait may have been replaced when the lease
  // facts came in.
  floors = w.page()->levelPage(2);
  PropertyCard* f1 = floors->cardOf("Ground Floor");
  EXPECT_EQ(f1->footer().label.toStdString(), "Abebe Kebede");
  PropertyCard* f2 = floors->cardOf("1st Floor");
  ASSERT_NE(f2, nullptr);
  EXPECT_TRUE(f2->taskMode());
  // The floor has no logs of its own: the 3 is its room R2's two expenses and one issue.
  EXPECT_EQ(f2->badge()->text().toStdString(), "3");

  ASSERT_TRUE(w.open(2, "1st Floor"));
  PropertyCard* r1 = w.card(3, "Room 101");
  PropertyCard* r2 = w.card(3, "Room 102");
  ASSERT_TRUE(r1 && r2);
  // R1 has tenant T2 assigned but no contract, so it is pending: no ribbon, and a footer that
  // offers to create the lease. R2 has neither tenant nor lease and is therefore vacant.
  EXPECT_TRUE(r1->pendingShown());
  EXPECT_EQ(r1->ribbon(), OccupancyRibbon::none);
  EXPECT_EQ(r1->footer().action, FooterAction::createLease);
  EXPECT_EQ(r2->ribbon(), OccupancyRibbon::vacant);
  EXPECT_EQ(r2->mainChipText().toStdString(), "Task: Room 102");  // the chip keeps the room's name
  EXPECT_EQ(r2->badge()->text().toStdString(), "3");
  ASSERT_NE(r2->findChild<QWidget*>("areaChip"), nullptr);

  // The unresolved-expenses mode lists the room with its unpaid expenses; resolving them empties it.
  auto filters = w.app.registry().get<CatalogueFilterHolder>();
  // The filter holder is shared through the registry, so switching the mode here changes the page.
  // The list is then read from level 0, although the rooms level was the last one opened.
  filters->toggleUnresolvedExpenseFilter(true);
  ASSERT_TRUE(w.app.waitFor([&] {
    auto* list = w.page()->levelPage(0);
    return list && list->expenseQueryDone() && !list->expenseNodes().empty();
  }));
  auto* list = w.page()->levelPage(0);
  ASSERT_EQ(list->expenseNodes().size(), 1u);
  auto* card = list->findChild<UnresolvedExpenseCard*>();
  ASSERT_NE(card, nullptr);
  // The trail runs from the site down to the room. The floor's name is expected in its localized
  // form, the other names as stored.
  EXPECT_EQ(card->trail(), (QStringList{"Sunrise", "Block A", localizedFloorName("1st Floor"), "Room 102"}));
  // Only the two expenses count here, and 120 + 80 gives the 200 below; the open issue on the same
  // room adds nothing.
  EXPECT_EQ(card->expenseCounts(), (UnresolvedLogCounts{2, 0}));
  EXPECT_DOUBLE_EQ(card->amount(), 200);
  // This SQL goes straight to the database and resolves all logs, the issue included. The
  // repository read confirms that none is left unresolved, and the change is then announced by
  // hand so that the list queries again.
  data->database().execute("UPDATE local.PropertyLog SET resolved_at = ?", {std::string("2024-06-01T00:00:00.000000")});
  ASSERT_TRUE(data->get<PropertyLog>({Condition::unset("resolvedAt")}).value().empty());
  DataChangeNotifier::instance().notify(DataType::log);
  // An empty list alone could also mean that the query is still running, so the wait asks for a
  // finished query and the empty-state widget too.
  ASSERT_TRUE(w.app.waitFor([&] {
    auto* l = w.page()->levelPage(0);
    return l && l->expenseQueryDone() && l->expenseNodes().empty() && l->findChild<QWidget*>("noUnresolvedExpenses");
  }));
  auto* back = w.page()->levelPage(0)->findChild<CraftedButton*>("goToPropertiesView");
  ASSERT_NE(back, nullptr);
  QTest::keyClick(back, Qt::Key_Space);
  EXPECT_TRUE(w.app.waitFor([&] { return !filters->state().unresolvedExpensesMode; }));
}

// A hidden catalogue leaves its cards as they are while leases change and shows the leases of now when it shows.
TEST(CatalogueCardsApp, ALeaseEndedWhileTheCatalogueIsHiddenShowsOnceItShows) {
  CardsWorld w;
  ASSERT_TRUE(w.showSeededCatalogue());
  ASSERT_TRUE(w.open(0, "Sunrise"));
  ASSERT_TRUE(w.open(1, "Block A"));
  // Gives nullopt while the level or the card is absent. Comparing that with a ribbon is simply
  // false, so a wait keeps polling instead of reading through a null pointer.
  const auto ribbon = [&] {
    auto* level = w.page()->levelPage(2);
    auto* floor = level ? level->cardOf("Ground Floor") : nullptr;
    return floor ? std::optional(floor->ribbon()) : std::nullopt;
  };
  ASSERT_TRUE(w.app.waitFor([&] { return ribbon() == OccupancyRibbon::rented; }, 8000));

  auto leases = w.app.providers().get<LeaseBloc>();
  leases->add(GetLeasesEvent{});
  ASSERT_TRUE(w.app.waitFor([&] { return std::holds_alternative<LeasesLoaded>(leases->state()); }));
  // A copy, because the bloc's state is replaced once the termination runs. It holds one lease,
  // C1, since T2 is assigned without a contract.
  const auto open = std::get<LeasesLoaded>(leases->state()).leases;
  ASSERT_EQ(open.size(), 1u);
  NavigationService::instance().goToTab(0);
  ASSERT_TRUE(w.app.settle());
  ASSERT_FALSE(w.page() && w.page()->isVisible());
  // findChildren also returns hidden widgets, so the page stays reachable from the root while
  // another tab is showing.
  PropertyCataloguePage* hidden = nullptr;
  for (auto* page : w.app.root().findChildren<PropertyCataloguePage*>()) hidden = page;
  ASSERT_NE(hidden, nullptr);
  leases->add(TerminateLeaseEvent{open.front().contract, open.front().agreement, PaymentModel{}});
  // LeaseSuccess carries the action it belongs to; checking it keeps the success of another lease
  // action from ending the wait early.
  ASSERT_TRUE(w.app.waitFor([&] {
    const auto* done = std::get_if<LeaseSuccess>(&leases->state());
    return done && done->action == LeaseAction::terminateLease;
  }));
  // Gives the hidden page time to react to the ended lease. Without it, a ribbon that is still
  // rented would prove nothing.
  ASSERT_TRUE(w.app.settle());
  auto* floor = hidden->levelPage(2) ? hidden->levelPage(2)->cardOf("Ground Floor") : nullptr;
  ASSERT_NE(floor, nullptr);
  EXPECT_EQ(floor->ribbon(), OccupancyRibbon::rented) << "nothing is made for a page that is not shown";

  NavigationService::instance().goToTab(1);
  EXPECT_TRUE(w.app.waitFor([&] { return ribbon() == OccupancyRibbon::vacant; }, 8000));
}

// While the leases load from the backend, a card's lease entry reads "Loading..." and neither a click nor
// Return on it opens the lease tab; the other entries still work.
TEST(CatalogueCardsApp, WhileLeasesLoadTheLeaseEntryRefusesClickAndKey) {
  CardsWorld w;
  ASSERT_TRUE(w.showSeededCatalogue());
  auto leases = w.app.providers().get<LeaseBloc>();
  // Lets the first lease load finish, so that the loading state seen later comes from the event
  // added below.
  ASSERT_TRUE(w.app.waitFor([&] { return std::holds_alternative<LeasesLoaded>(leases->state()); }));
  test::drainEvents();

  // The backend holds the lease read: nothing ends the loading state meanwhile.
  w.app.backend().failNext("/rest/v1/lease_contracts", local::FaultRule::Action::hang, -1);
  // Added only after the hold is in place; otherwise the read could complete and end the loading
  // state before the menu is examined.
  leases->add(GetLeasesEvent{.sync = true});
  QWidgetAction* lease = nullptr;
  PopupActionMenu* menu = nullptr;
  // Each pass opens the menu afresh and looks at its lease entry. If the entry is still enabled,
  // the menu is closed and the next pass tries again. On success the menu stays open, because the
  // click and the key below need it.
  ASSERT_TRUE(w.app.waitFor([&] {
    PropertyCard* site = w.card(0, "Sunrise");
    menu = site ? site->findChild<PopupActionMenu*>("quickActions") : nullptr;
    if (!menu) return false;
    menu->openMenu();
    lease = nullptr;
    // The entry is found by its data, not its text, since the text changes while leases load.
    for (QAction* a : menu->lastMenu()->actions())
      if (a->data().toString() == "lease") lease = static_cast<QWidgetAction*>(a);
    const bool disabled = lease && !lease->isEnabled();
    if (!disabled) menu->lastMenu()->close();
    return disabled;
  })) << "lease state " << leases->state().index();
  auto* label = lease->defaultWidget()->findChild<TextView*>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), translate("loading"));
  // Taken before any input, so that any navigation caused by the click or the key shows up as a
  // different path.
  const std::string before = w.app.path();
  QTest::mouseClick(lease->defaultWidget(), Qt::LeftButton, {}, QPoint(5, 5));
  test::drainEvents();
  // The refused click must leave a menu behind, because Return is sent to it. Making the lease
  // entry active first aims the key at that entry and not at another one.
  ASSERT_NE(menu->lastMenu(), nullptr);
  menu->lastMenu()->setActiveAction(lease);
  QTest::keyClick(menu->lastMenu(), Qt::Key_Return);
  test::drainEvents();
  EXPECT_EQ(w.app.path(), before);
  // The path is compared once right after the events and again after settling, which also catches
  // a navigation that starts late.
  EXPECT_TRUE(w.app.settle());
  EXPECT_EQ(w.app.path(), before) << "no lease tab opened";
  if (menu->lastMenu()) menu->lastMenu()->close();
  w.app.backend().backend().clearFaults();
}

TEST(CatalogueCardsApp, RendersOfLevelsARestrictedCardAndTheUnresolvedList) {
  CardsWorld w;
  ASSERT_TRUE(w.showSeededCatalogue());
  w.page()->resize(720, 760);
  // Passes a lookup instead of a page pointer, so the page is found again whenever the renderer
  // asks for it.
  const auto shoot = [&](const QString& name) { test::renderCatalogueLooks(name, [&] { return w.page(); }); };
  ASSERT_NE(w.card(0, "Sunrise"), nullptr);
  shoot("cards-root");
  ASSERT_TRUE(w.open(0, "Sunrise"));
  ASSERT_NE(w.card(1, "Block A"), nullptr);
  shoot("cards-building-level");
  ASSERT_TRUE(w.open(1, "Block A"));
  // The ribbon arrives after the list; rendering without this wait could draw the floors before
  // their lease facts are known.
  ASSERT_TRUE(w.app.waitFor([&] {
    auto* level = w.page()->levelPage(2);
    auto* f1 = level ? level->cardOf("Ground Floor") : nullptr;
    return f1 && f1->ribbon() == OccupancyRibbon::rented;
  }, 8000));
  shoot("cards-floors-level");
  ASSERT_TRUE(w.open(2, "1st Floor"));
  ASSERT_NE(w.card(3, "Room 102"), nullptr);
  shoot("cards-rooms-level");

  // A restricted card, as an invited member sees an ancestor of a granted unit.
  PropertyCard* source = w.card(3, "Room 101");
  // Starts from a real card's inputs and changes one flag, so the two cards differ only in the
  // right to manage.
  PropertyCardInputs in = source->inputs();
  in.canManage = false;
  // Declared outside the lambda because the lambda returns a raw pointer: the card must outlive
  // the call. Each call destroys the previous card when it assigns a new one.
  std::unique_ptr<PropertyCard> restricted;
  test::renderCatalogueLooks("cards-restricted", [&] {
    restricted = std::make_unique<PropertyCard>(in);  // built in the look being drawn
    // Lets show() lay the card out without putting a window on the screen.
    restricted->setAttribute(Qt::WA_DontShowOnScreen);
    restricted->resize(300, 250);
    restricted->show();
    test::drainEvents();
    return restricted.get();
  });

  (void)w.app.registry().get<CatalogueFilterHolder>()->toggleUnresolvedExpenseFilter(true);
  ASSERT_TRUE(w.app.waitFor([&] {
    auto* l = w.page()->levelPage(0);
    return l && l->expenseQueryDone();
  }));
  shoot("cards-unresolved-list");
}


namespace {

// The room a hint of the field's own shows in.
int hintRoom(QLineEdit* edit) {
  // Takes the text margins and 4 more pixels off the contents width. With a contents width of 300
  // and margins of 10 and 30, the result is 256.
  const QMargins m = edit->textMargins();
  return edit->contentsRect().width() - m.left() - m.right() - 4;
}

}  // namespace

// On a narrow window as on a wide one: a task chip shows "Task" and an ordinary name whole, the
// search hint keeps room to be read (the whole hint at 1280), and no text of the page is cut at 1280.
TEST(CatalogueCardsApp, TaskChipsAndTheSearchHintKeepTheirTextsAtBothWidths) {
  CardsWorld w;
  ASSERT_TRUE(w.app.start());
  w.app.passSplash();
  ASSERT_TRUE(w.app.signInAsLandlord());
  // Follows the steps of showSeededCatalogue, but with one more room and its expense written
  // before the page is notified. That helper waits for exactly six properties and so would not fit
  // the seven here.
  auto data = w.app.registry().get<DataRepository>();
  Seed seed(*data, w.app.landlord().userId);
  Property suite;
  suite.propertyId = "R3";
  suite.parentId = "F2";
  suite.userId = w.app.landlord().userId;
  suite.propertyName = "Sunrise Suite 12";
  suite.propertyType = PropertyType::room;
  ASSERT_TRUE(data->upsertLocalOnly(suite));
  // One unresolved expense is enough to put the new room in task mode, which the loop below waits
  // for. Its id stays clear of the seeded L1 to L3.
  PropertyLog leak;
  leak.logId = "L9";
  leak.propertyId = "R3";
  leak.userId = w.app.landlord().userId;
  leak.logType = "expense";
  leak.title = "Leak";
  leak.amount = 50;
  leak.createdAt = DateTime::local(2024, 5, 2);
  ASSERT_TRUE(data->upsertLocalOnly(leak));
  NavigationService::instance().goToTab(1);
  ASSERT_TRUE(w.app.waitFor([&] { return w.page() && w.page()->hasLoaded(); }));
  DataChangeNotifier::instance().notify(DataType::property);
  ASSERT_TRUE(w.app.waitFor([&] { return w.page()->allProperties().size() == 7; }));
  ASSERT_TRUE(w.open(0, "Sunrise"));
  ASSERT_TRUE(w.open(1, "Block A"));
  ASSERT_TRUE(w.open(2, "1st Floor"));

  // Both widths are measured on the same open rooms level, so layout has to settle after each
  // resize before any width is read.
  for (const int width : {480, 1280}) {
    SCOPED_TRACE(width);
    w.app.resize({width, 800});
    ASSERT_TRUE(w.app.settle());
    test::drainEvents();
    for (const char* name : {"Room 102", "Sunrise Suite 12"}) {
      SCOPED_TRACE(name);
      ASSERT_TRUE(w.app.waitFor([&] {
        PropertyCard* card = w.card(3, name);
        return card && card->taskMode();
      }));
      auto* chip = w.card(3, name)->findChild<QWidget*>("mainChip");
      ASSERT_NE(chip, nullptr);
      // A narrow card may cut the longer name by a few letters, never down to the label and a stub.
      const bool mayCut = width == 480 && QString(name).size() > 10;
      EXPECT_GE(chip->width(), mayCut ? chip->sizeHint().width() * 9 / 10 : chip->sizeHint().width());
    }
    CatalogueSearchBar* bar = w.page()->searchBar();
    QLineEdit* edit = bar->findChild<AppSearchField*>("catalogueSearchField")->lineEdit();
    // The width of the whole hint in the field's own font. It is required in full at 1280; at 480
    // the field only has to keep half the bar's width, such as 200 of 400.
    const int needed = edit->fontMetrics().horizontalAdvance(bar->hint());
    if (width == 1280) {
      EXPECT_GE(hintRoom(edit), needed);
      const QStringList cut = test::cutTexts(w.page());
      EXPECT_TRUE(cut.isEmpty()) << cut.join(" | ").toStdString();
    } else {
      EXPECT_GE(hintRoom(edit), bar->width() / 2);
    }
    test::renderCatalogueLooks(QStringLiteral("cards-task-rooms-%1").arg(width), [&] { return w.page(); });
  }
}

// Offline, a new room changes nothing the local store knows about the other cards: their badges, task marks and
// count chips stay as they were.
TEST(CatalogueCardsApp, OfflineANewRoomKeepsTheOtherCardsBadgesAndCounts) {
  CardsWorld w;
  ASSERT_TRUE(w.showSeededCatalogue());
  ASSERT_TRUE(w.open(0, "Sunrise"));
  ASSERT_TRUE(w.open(1, "Block A"));
  // Looks the card up on each call, so the same check serves first as a wait condition and later
  // as the final comparison. The badge is tested for null before its text is read.
  const auto floorShown = [&] {
    PropertyCard* f2 = w.card(2, "1st Floor");
    return f2 && f2->taskMode() && f2->badge() && f2->badge()->text() == "3";
  };
  ASSERT_TRUE(w.app.waitFor(floorShown));
  // Recorded while the backend still runs and before the new room exists, as the state to compare
  // with at the end.
  const QStringList floorChips = w.card(2, "1st Floor")->countChipTexts();
  ASSERT_TRUE(w.open(2, "1st Floor"));
  const auto roomShown = [&] {
    PropertyCard* r2 = w.card(3, "Room 102");
    return r2 && r2->taskMode() && r2->badge() && r2->badge()->text() == "3";
  };
  ASSERT_TRUE(w.app.waitFor(roomShown));

  // Stopped before the room is created, so the whole write and the reads that follow it run
  // without a backend.
  w.app.backend().backend().stop();
  PropertyModel room;
  room.propertyId = "R3";
  room.parentId = "F2";
  room.userId = w.app.landlord().userId;
  room.propertyName = "Room 103";
  room.propertyType = "room";
  w.app.registry().get<PropertyBloc>()->add(CreateProperty{room, {}, std::string("test")});
  // The card can only come from the local store now. The longer limit leaves time for remote calls
  // to fail first.
  ASSERT_TRUE(w.app.waitFor([&] { return w.page()->levelPage(3) && w.page()->levelPage(3)->cardOf("Room 103"); }, 15000));
  // Every remote read the write starts has failed or given up by now.
  for (int i = 0; i < 20; ++i) {
    test::drainEvents();
    ASSERT_TRUE(w.app.settle());
  }
  EXPECT_TRUE(roomShown());
  PropertyCard* r2 = w.card(3, "Room 102");
  ASSERT_NE(r2, nullptr);
  EXPECT_EQ(r2->badge() ? r2->badge()->text().toStdString() : "", "3");
  ASSERT_TRUE(w.page()->levelPage(2));
  EXPECT_TRUE(floorShown());
  // The floor's chips follow the local store: one room more, none cleared.
  const QStringList chipsNow = w.card(2, "1st Floor")->countChipTexts();
  // Compares the number of chips and not their texts, since a room count may rightly change with
  // Room 103 while no chip may disappear.
  EXPECT_EQ(chipsNow.size(), floorChips.size()) << chipsNow.join(" | ").toStdString();
}
