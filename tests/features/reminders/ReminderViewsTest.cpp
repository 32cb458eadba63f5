/*
 * Checks which due entries each reminder view lists, how the search combines with the view, what
 * the collection totals count and how the message to a tenant is worded. A small property tree and
 * six dated entries feed the filter, which gets a fixed now, so days are counted from 10 March
 * 2026. The totals use a ledger of their own with the same tree.
 */
#include <gtest/gtest.h>

#include "core/calendar/DateArithmetic.h"
#include "features/reminders/domain/ReminderViews.h"

namespace tenvora::test {
namespace {

PropertyModel node(const std::string& id, const std::string& name, std::optional<std::string> parent) {
  PropertyModel p;
  p.propertyId = id;
  p.propertyName = name;
  p.parentId = std::move(parent);
  return p;
}

// One site holds a building with two rooms, and two further nodes name each other as parent, so a
// walk upwards from either never reaches a root.
PropertiesById tree() {
  PropertiesById byId;
  for (auto p : {node("site", "Bole Site", std::nullopt), node("b1", "Tower A", "site"), node("r1", "Room 1", "b1"),
                 node("r2", "Room 2", "b1"), node("loop1", "Loop One", "loop2"), node("loop2", "Loop Two", "loop1")})
    byId.emplace(*p.propertyId, p);
  return byId;
}

// The last name is the same for all, so a search across first and last name can be told from one
// on the first name alone.
DueEntry due(const std::string& id, DateTime date, const std::string& first, const std::string& room) {
  DueEntry e;
  e.dueDate = date;
  e.contract.contractId = id;
  e.contract.propertyId = room;
  e.tenant.tenantFirstName = first;
  e.tenant.tenantLastName = "Bekele";
  e.amount = 1000;
  return e;
}

// Keeps the order of the entries, so the comparisons below check order as well as membership. Each
// entry must have a contract id.
std::vector<std::string> ids(const std::vector<DueEntry>& es) {
  std::vector<std::string> out;
  for (const auto& e : es) out.push_back(*e.contract.contractId);
  return out;
}

// Now is 14:00 on 10 March; entries from yesterday to four days ahead, at local midnight.
struct ViewsFixture {
  DateTime now = DateTime::local(2026, 3, 10, 14, 0);
  std::vector<DueEntry> entries{due("yesterday", DateTime::local(2026, 3, 9), "Abebe", "r1"),
                                due("today", DateTime::local(2026, 3, 10), "Sara", "r2"),
                                due("in1", DateTime::local(2026, 3, 11), "Hana", "r1"),
                                due("in3", DateTime::local(2026, 3, 13), "Yonas", "r2"),
                                due("in4", DateTime::local(2026, 3, 14), "Liya", "loop1"),
                                due("nextMonth", DateTime::local(2026, 4, 2), "Meron", "r1")};
  // The two dates are the first day of the shown month and of the shown year; only the monthly and
  // yearly views are expected to depend on them.
  std::vector<std::string> run(ReminderViewType view, QString search = {}, bool follows = false) const {
    ReminderQuery q{search, follows, DateTime::local(2026, 3, 1), DateTime::local(2026, 1, 1), view};
    return ids(filterDueEntries(entries, tree(), q, now));
  }
};

TEST(ReminderViews, EachViewKeepsItsWindowInCalendarDays) {
  ViewsFixture f;
  using V = std::vector<std::string>;
  // Due soon means one to three days ahead: today is too early for it and the entry four days
  // ahead too late.
  EXPECT_EQ(f.run(ReminderViewType::dueSoon), (V{"in1", "in3"}));
  // Midnight today is already 14 hours past, yet the entry is due today and not overdue, because
  // days are compared and not hours.
  EXPECT_EQ(f.run(ReminderViewType::dueToday), (V{"today"}));
  EXPECT_EQ(f.run(ReminderViewType::overdue), (V{"yesterday"}));
  EXPECT_EQ(f.run(ReminderViewType::allDue), (V{"today", "in1", "in3", "in4", "nextMonth"}));
  // The month keeps past days too, from 1 March on, and ends before 2 April.
  EXPECT_EQ(f.run(ReminderViewType::monthly), (V{"yesterday", "today", "in1", "in3", "in4"}));
  EXPECT_EQ(f.run(ReminderViewType::yearly).size(), 6u);
}

TEST(ReminderViews, SearchRunsOverEveryEntryUntilItFollowsTheView) {
  ViewsFixture f;
  using V = std::vector<std::string>;
  // A site's name finds every unit below it, whatever the view.
  EXPECT_EQ(f.run(ReminderViewType::dueToday, "  BOLE "), (V{"yesterday", "today", "in1", "in3", "nextMonth"}));
  // With the third argument set, the search narrows the view instead of replacing it: five entries
  // lie under the site, one of them is due today.
  EXPECT_EQ(f.run(ReminderViewType::dueToday, "bole", true), (V{"today"}));
  // The text runs from the first name into the last, so the full name has to be matched as one
  // string.
  EXPECT_EQ(f.run(ReminderViewType::overdue, "abebe bek"), (V{"yesterday"}));
  // A parent loop ends the walk instead of hanging it.
  EXPECT_EQ(f.run(ReminderViewType::allDue, "loop two"), (V{"in4"}));
  // A search without a match has to walk the loop to its end too, since no name stops it early.
  EXPECT_TRUE(f.run(ReminderViewType::allDue, "nowhere").empty());
}

TEST(ReminderViews, TotalsCountThePeriodsPaymentsAndFollowTheSearch) {
  LedgerData ledger;
  AgreementModel a;
  a.agreementId = "a1";
  a.contractId = "c1";
  ContractModel c;
  c.contractId = "c1";
  c.tenantId = "t1";
  c.propertyId = "r1";
  TenantModel t;
  t.tenantId = "t1";
  t.tenantFirstName = "Sara";
  ledger.agreements = {a};
  ledger.contracts = {c};
  ledger.tenants = {t};
  // Date and amount can each be missing, which lets the totals show that the two gaps are treated
  // differently.
  auto pay = [](std::optional<DateTime> at, std::optional<double> amount, std::string agreementId) {
    PaymentModel p;
    p.actualPayedDate = at;
    p.paidAmount = amount;
    p.agreementId = agreementId;
    return p;
  };
  // In turn: a plain March payment, one without an amount, one at the first moment of April, one
  // without a date and one whose agreement is not in the ledger.
  ledger.payments = {pay(DateTime::local(2026, 3, 2), 1000, "a1"), pay(DateTime::local(2026, 3, 20), std::nullopt, "a1"),
                     pay(DateTime::local(2026, 4, 1), 500, "a1"), pay(std::nullopt, 700, "a1"),
                     pay(DateTime::local(2026, 3, 5), 300, "orphan")};
  const auto month = DateTime::local(2026, 3, 1);
  const auto year = DateTime::local(2026, 1, 1);
  const auto byId = tree();
  // March adds 1000 and 300 and counts three: the payment without an amount counts but adds
  // nothing, and the orphan belongs to the period though no contract is found for it.
  EXPECT_EQ(collectionTotals(true, byId, "", month, year, ledger), (CollectionTotals{1300, 3}));
  // The year adds April's 500, giving 1800 from four payments. The undated 700 falls in neither
  // period.
  EXPECT_EQ(collectionTotals(false, byId, "", month, year, ledger), (CollectionTotals{1800, 4}));
  // A search needs a tenant or a property to match, so the orphan drops out and 1000 from two
  // payments remains.
  EXPECT_EQ(collectionTotals(true, byId, "sara", month, year, ledger), (CollectionTotals{1000, 2}));
  EXPECT_EQ(collectionTotals(true, byId, "tower", month, year, ledger), (CollectionTotals{1000, 2}));
  EXPECT_EQ(collectionTotals(true, byId, "nobody", month, year, ledger), (CollectionTotals{0, 0}));
}

// By calendar days, as the card beside it: yesterday late in the evening is overdue, tomorrow's midnight is a day.
TEST(ReminderViews, MessageTextFollowsTheDueDay) {
  TenantModel t;
  t.tenantFirstName = "Sara";
  const auto now = DateTime::local(2026, 3, 10, 14, 0);
  struct Case {
    DateTime due;
    const char* expected;
  };
  // The hours are chosen to mislead a count by elapsed time: 09:00 today has passed but is due
  // today, midnight on the 11th is 10 hours off but one day, and 23:00 on the 9th is 15 hours ago
  // but one day overdue.
  const Case cases[] = {
      {DateTime::local(2026, 3, 10, 9, 0), "Hi Sara,\nThis is a reminder that your payment of 1,500 Birr is due today. "
                                           "Please submit it at your convenience.\nThank you!"},
      {DateTime::local(2026, 3, 11), "Hi Sara,\nThis is a friendly reminder that your payment of 1,500 Birr is due "
                                     "in 1 Day.\nThank you!"},
      {DateTime::local(2026, 3, 12, 15, 0), "Hi Sara,\nThis is a friendly reminder that your payment of 1,500 Birr is due "
                                            "in 2 Days.\nThank you!"},
      {DateTime::local(2026, 3, 9, 23, 0), "Hi Sara,\nThis is a reminder that your payment of 1,500 Birr is overdue by 1 "
                                           "Day. Please submit it immediately.\nThank you!"},
  };
  for (const auto& c : cases) EXPECT_EQ(buildReminderMessage(c.due, t, 1500, now).toStdString(), c.expected);
  // A given currency sign goes before the amount, while the default Birr follows it.
  EXPECT_TRUE(buildReminderMessage(DateTime::local(2026, 3, 10), t, 20, now, QString("$")).contains("$ 20"));
}

}  // namespace
}  // namespace tenvora::test
