/*
 * Builds the state that the reminders tests start from and gives them ways to reach and click the
 * page. SetUp() starts the app on a fixed clock, signs in and only then seeds the local
 * repository, because the seeded records carry the signed-in landlord's id. openRemindersTab()
 * switches to the tab and waits for the ledger; tests then find a row with rowOf() and press a
 * painted button with clickCard(). The page is not stored but asked from the navigation service at
 * each call of page().
 */
#include "tests/features/reminders_ui/ReminderAppFixture.h"

#include <QListView>

#include "features/reminders/presentation/page/DueCards.h"
#include "tests/support/FakeClock.h"

namespace tenvora::test {

namespace {

Property node(const std::string& id, const std::string& name, PropertyType type, std::optional<std::string> parent,
              const std::string& owner) {
  Property p;
  p.propertyId = id;
  p.parentId = std::move(parent);
  p.userId = owner;
  p.propertyName = name;
  p.propertyType = type;
  p.updatedAt = DateTime::utc(2025, 1, 1);
  return p;
}

}  // namespace

void ReminderApp::SetUp() {
  setUrlLauncher(launcher);
  app = std::make_unique<AppHarness>(AppHarness::Options{.windowSize = {1000, 900}});
  // The due states of the seeded leases are reckoned against this date, so moving it changes which
  // views show which tenant.
  app->clock().set(DateTime::local(2026, 1, 15, 9, 0));
  ASSERT_TRUE(app->start());
  app->passSplash();
  ASSERT_TRUE(app->signInAsLandlord());
  owner = app->landlord().userId;
  seed();
}

void ReminderApp::TearDown() {
  WidgetFixture::closeRoutes();
  app.reset();
  setUrlLauncher(nullptr);
}

void ReminderApp::seed() {
  auto repo = app->registry().get<DataRepository>();
  ASSERT_TRUE(repo);
  // Parents come before their children. Solo has no parent, so a search for the site's name leaves
  // it out.
  for (const Property& p : {node("site", "Sunrise", PropertyType::site, std::nullopt, owner),
                            node("bldg", "Block A", PropertyType::building, "site", owner),
                            node("floor", "First", PropertyType::floor, "bldg", owner),
                            node("r1", "R1", PropertyType::room, "floor", owner),
                            node("r2", "R2", PropertyType::room, "floor", owner),
                            node("r4", "R4", PropertyType::room, "floor", owner),
                            node("solo", "Solo", PropertyType::room, std::nullopt, owner)})
    ASSERT_TRUE(repo->upsertLocalOnly(p).ok());
  struct Lease {
    std::string id, room, first;
    std::optional<std::string> phone;
    DateTime start, end;
    std::int64_t cycle;
    double rent;
    std::vector<std::pair<DateTime, std::int64_t>> paid;
  };
  // Start plus the months paid gives the next due date: c1 has 1 + 1 months from 15 November, so
  // 15 January; c2 17 December plus 1, so 17 January; c4 20 October plus 3, so 20 January; c3 1
  // October plus 3, so 1 January. The tests' expected names and their order follow from these
  // dates.
  const std::vector<Lease> leases = {
      {"c1", "r1", "Abebe", "+251 911 000111", DateTime::local(2025, 11, 15), DateTime::local(2026, 11, 15), 1, 5000,
       {{DateTime::local(2025, 11, 15), 1}, {DateTime::local(2026, 1, 2), 1}}},
      {"c2", "r2", "Sara", std::nullopt, DateTime::local(2025, 12, 17), DateTime::local(2026, 6, 17), 1, 3000,
       {{DateTime::local(2025, 12, 17), 1}}},
      {"c4", "r4", "Meron", "0911222333", DateTime::local(2025, 10, 20), DateTime::local(2026, 2, 5), 3, 3000,
       {{DateTime::local(2025, 10, 20), 3}}},
      {"c3", "solo", "Kebede", "0911444555", DateTime::local(2025, 10, 1), DateTime::local(2026, 10, 1), 3, 9000,
       {{DateTime::local(2025, 10, 1), 3}}},
  };
  for (const Lease& l : leases) {
    Tenant t;
    t.tenantId = "t-" + l.id;
    t.userId = owner;
    t.tenantFirstName = l.first;
    t.tenantLastName = "Tesfaye";
    t.tenantPhone = l.phone;
    t.propertyId = l.room;
    t.updatedAt = DateTime::utc(2025, 1, 1);
    ASSERT_TRUE(repo->upsertLocalOnly(t).ok());
    Contract c;
    c.contractId = l.id;
    c.userId = owner;
    c.tenantId = t.tenantId;
    c.propertyId = l.room;
    c.propertyType = PropertyType::room;
    c.contractStartDate = l.start;
    c.isDurationPreferred = false;
    c.contractEndDate = l.end;
    c.updatedAt = DateTime::utc(2025, 1, 1);
    ASSERT_TRUE(repo->upsertLocalOnly(c).ok());
    Agreement a;
    a.agreementId = "a-" + l.id;
    a.contractId = l.id;
    a.paymentCycle = l.cycle;
    a.rentPrice = l.rent;
    a.userId = owner;
    a.propertyId = l.room;
    a.updatedAt = DateTime::utc(2025, 1, 1);
    ASSERT_TRUE(repo->upsertLocalOnly(a).ok());
    int i = 0;
    for (const auto& [date, months] : l.paid) {
      Payment p;
      p.paymentId = "p-" + l.id + "-" + std::to_string(i++);
      p.agreementId = a.agreementId;
      p.actualPayedDate = date;
      p.paidAmount = l.rent;
      p.paidForCycle = months;
      p.userId = owner;
      p.propertyId = l.room;
      p.updatedAt = DateTime::utc(2025, 1, 1);
      ASSERT_TRUE(repo->upsertLocalOnly(p).ok());
    }
  }
}

ReminderPage* ReminderApp::openRemindersTab() {
  NavigationService::instance().switchTab(app->currentPage(), NavigationService::kRemindersTab);
  // The order of the conditions keeps a null page from being used. Four is the number of seeded
  // leases, so a test that adds leases has to wait for its own count.
  app->waitFor([this] { return page() != nullptr && page()->hasLedger() && page()->shownEntries().size() == 4; });
  drainEvents();
  return page();
}

ReminderPage* ReminderApp::page() const {
  // The page that takes the navigation parameters: the one of the shell the service switches.
  return static_cast<ReminderPage*>(const_cast<void*>(NavigationService::instance().reminderPageOwner()));
}

void ReminderApp::click(QWidget* widget) { WidgetFixture::click(widget); }

void ReminderApp::clickCard(ReminderPage* page, int row, DueCardAction action, int trailIndex) {
  // The card's buttons are painted by the delegate and are not widgets, so the click goes to the
  // viewport at the centre of the rectangle that the delegate reports for the action. An empty
  // rectangle means that the card lacks the button.
  QListView* list = page->dueList();
  const QRect item = list->visualRect(list->model()->index(row, 0));
  const QRect target = page->dueDelegate()->actionRect(item, row, action, trailIndex);
  ASSERT_FALSE(target.isEmpty());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, target.center());
  drainEvents();
}

int ReminderApp::rowOf(ReminderPage* page, const std::string& first) const {
  const auto& shown = page->shownEntries();
  for (int i = 0; i < int(shown.size()); ++i)
    if (shown[i].tenant.tenantFirstName == first) return i;
  // No such tenant is shown.
  return -1;
}

std::vector<std::string> ReminderApp::shownTenants(ReminderPage* page) const {
  std::vector<std::string> names;
  for (const auto& e : page->shownEntries()) names.push_back(e.tenant.tenantFirstName);
  return names;
}

}  // namespace tenvora::test
