// The reminders screen over 5,000 contracts with agreements and tenants and 50,000 payments in a local
// database, each next to the bare operation beneath it in the same run: (a) the screen data (due entries once
// per loaded ledger, the six view filters and the month and year totals, without and with a search) against a
// bare SELECT of the same rows; (b) the screen after one payment, as the page redoes it when the ledger holder
// hands it the patched ledger (that contract's due entry, then the shown view and the month's totals) against
// the same SELECT; (c) the history rows of one contract with 600 payments against a bare SELECT of those rows.
#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/calendar/DateArithmetic.h"
#include "core/data/sqlite/Sqlite.h"
#include "features/lease/domain/UnitOccupancy.h"
#include "features/lease/domain/rent/RentMath.h"
#include "features/reminders/domain/DashboardCalculator.h"
#include "features/reminders/domain/DueSchedule.h"
#include "features/reminders/domain/HistoryRows.h"
#include "features/reminders/domain/ReminderViews.h"

using namespace tenvora;
using Steady = std::chrono::steady_clock;

namespace {

constexpr int kContracts = 5000;
constexpr int kPaymentsPerContract = 10;  // 50,000 in all
constexpr int kLongHistory = 600;

double seconds(Steady::time_point start) { return std::chrono::duration<double>(Steady::now() - start).count(); }

std::string dateText(const DateTime& d) { return d.toIso8601(); }

void fill(sqlite::Database& db) {
  db.exec(
      "CREATE TABLE contracts (id TEXT PRIMARY KEY, tenant_id TEXT, property_id TEXT, start TEXT, end_date TEXT);"
      "CREATE TABLE agreements (id TEXT PRIMARY KEY, contract_id TEXT, cycle INTEGER, rent REAL);"
      "CREATE TABLE tenants (id TEXT PRIMARY KEY, first_name TEXT, last_name TEXT, phone TEXT, property_id TEXT);"
      "CREATE TABLE payments (id TEXT PRIMARY KEY, agreement_id TEXT, paid TEXT, amount REAL, cycle INTEGER);"
      "CREATE INDEX payments_by_agreement ON payments (agreement_id);");
  db.exec("BEGIN");
  for (int i = 0; i < kContracts; ++i) {
    const std::string id = std::to_string(i);
    const DateTime start = DateTime::local(2025, 1 + i % 12, 1 + i % 28);
    db.execute("INSERT INTO contracts VALUES (?, ?, ?, ?, ?)",
               {"c" + id, "t" + id, "u" + id, dateText(start), dateText(addMonths(start, 24))});
    db.execute("INSERT INTO agreements VALUES (?, ?, ?, ?)", {"a" + id, "c" + id, std::int64_t{1}, 1000.0 + i % 7});
    db.execute("INSERT INTO tenants VALUES (?, ?, ?, ?, ?)",
               {"t" + id, "Tenant" + id, "Family" + std::to_string(i % 97), "0911" + id, "u" + id});
    const int count = i == 0 ? kLongHistory : kPaymentsPerContract;
    for (int m = 0; m < count; ++m)
      db.execute("INSERT INTO payments VALUES (?, ?, ?, ?, ?)",
                 {"p" + id + "_" + std::to_string(m), "a" + id,
                  dateText(i == 0 ? DateTime::local(2026, 1, 1).addDays(m % 365) : addMonths(start, m)), 1000.0,
                  std::int64_t{1}});
  }
  db.exec("COMMIT");
}

std::size_t bareSelect(sqlite::Database& db, const std::string& where = {}, const std::vector<sqlite::Value>& params = {}) {
  std::size_t n = 0;
  if (where.empty()) {
    for (const char* sql : {"SELECT * FROM contracts", "SELECT * FROM agreements", "SELECT * FROM tenants",
                            "SELECT * FROM payments"})
      n += db.query(sql).size();
  } else {
    n += db.query("SELECT * FROM payments" + where, params).size();
  }
  return n;
}

LedgerData readLedger(sqlite::Database& db) {
  LedgerData l;
  for (const auto& r : db.query("SELECT * FROM contracts")) {
    ContractModel c;
    c.contractId = r.text("id");
    c.tenantId = r.text("tenant_id");
    c.propertyId = r.text("property_id");
    c.propertyType = PropertyType::room;
    c.contractStartDate = *DateTime::parse(*r.text("start"));
    c.contractEndDate = DateTime::parse(*r.text("end_date"));
    l.contracts.push_back(c);
  }
  for (const auto& r : db.query("SELECT * FROM agreements")) {
    AgreementModel a;
    a.agreementId = r.text("id");
    a.contractId = r.text("contract_id");
    a.paymentCycle = r.integer("cycle");
    a.rentPrice = r.real("rent");
    l.agreements.push_back(a);
  }
  for (const auto& r : db.query("SELECT * FROM tenants")) {
    TenantModel t;
    t.tenantId = r.text("id");
    t.tenantFirstName = *r.text("first_name");
    t.tenantLastName = r.text("last_name");
    t.tenantPhone = r.text("phone");
    t.propertyId = r.text("property_id");
    l.tenants.push_back(t);
  }
  for (const auto& r : db.query("SELECT * FROM payments")) {
    PaymentModel p;
    p.paymentId = r.text("id");
    p.agreementId = r.text("agreement_id");
    p.actualPayedDate = DateTime::parse(*r.text("paid"));
    p.paidAmount = r.real("amount");
    p.paidForCycle = r.integer("cycle");
    l.payments.push_back(p);
  }
  return l;
}

// What the screen computes from one loaded ledger: the due schedule once, then every view and both totals.
std::size_t screenData(const UnitOccupancy& occupancy, const LedgerData& ledger, const PropertiesById& props,
                       const QString& search, const DateTime& now) {
  const auto schedule = DueSchedule::build(occupancy, ledger.payments);
  std::size_t n = schedule.entries().size();
  const DateTime month = startOfCurrentMonth();
  const DateTime year = startOfYear(month);
  for (ReminderViewType view : kReminderViewTypes)
    n += filterDueEntries(schedule, props, {search, true, month, year, view}, now).size();
  n += std::size_t(collectionTotals(true, props, search, month, year, ledger).count);
  n += std::size_t(collectionTotals(false, props, search, month, year, ledger).count);
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  auto db = sqlite::Database::open(dir.filePath("bench.sqlite").toStdString());
  fill(*db);
  const LedgerData ledger = readLedger(*db);
  std::vector<PropertyModel> units;
  PropertiesById props;
  PropertyModel site;
  site.propertyId = "site";
  site.propertyName = "Riverside";
  site.propertyType = "site";
  props.emplace("site", site);
  for (int i = 0; i < kContracts; ++i) {
    PropertyModel u;
    // Appended rather than prefixed: g++ 12 misreads "text" + std::to_string() as an overlapping copy.
    u.propertyId = std::string("u").append(std::to_string(i));
    u.propertyName = std::string("Room ").append(std::to_string(i));
    u.propertyType = "room";
    u.parentId = "site";
    units.push_back(u);
    props.emplace(*u.propertyId, u);
  }
  units.push_back(site);
  const auto occupancy = computeUnitOccupancy(ledger.agreements, ledger.contracts, ledger.payments, units, ledger.tenants);
  const DateTime now = DateTime::local(2026, 3, 10, 12, 0);

  auto best = [](auto&& f) {
    double b = 1e9;
    f();  // warm-up
    for (int i = 0; i < 3; ++i) {
      const auto start = Steady::now();
      f();
      b = std::min(b, seconds(start));
    }
    return b;
  };
  std::size_t sink = 0;
  const double select = best([&] { sink += bareSelect(*db); });
  const double screen = best([&] {
    sink += screenData(occupancy, ledger, props, {}, now);
    sink += screenData(occupancy, ledger, props, QStringLiteral("family1"), now);
  });
  // One payment more for contract 7: the ledger holder's patched ledger (its cost is in the dashboard's figures).
  LedgerData paid = ledger;
  PaymentModel payment;
  payment.paymentId = "new";
  payment.agreementId = "a7";
  payment.actualPayedDate = DateTime::local(2026, 3, 5);
  payment.paidAmount = 1000.0;
  payment.paidForCycle = 1;
  paid.payments.push_back(payment);
  const auto paidOccupancy = computeUnitOccupancy(paid.agreements, paid.contracts, paid.payments, units, paid.tenants);
  DueSchedule schedule = DueSchedule::build(occupancy, ledger.payments);
  const DateTime shownMonth = startOfCurrentMonth();
  const double afterPayment = best([&] {
    if (!schedule.update(paidOccupancy, paid.payments, {"c7"})) std::abort();
    const ReminderQuery monthly{{}, true, shownMonth, startOfYear(shownMonth), ReminderViewType::monthly};
    sink += filterDueEntries(schedule, props, monthly, now).size();
    sink += std::size_t(collectionTotals(true, props, {}, shownMonth, startOfYear(shownMonth), paid).count);
  });
  // One contract's rows: its agreement, contract, tenant and payments, as a contract's history reads them.
  LedgerData one;
  one.contracts = {ledger.contracts[0]};
  one.agreements = {ledger.agreements[0]};
  one.tenants = {ledger.tenants[0]};
  for (const auto& p : ledger.payments)
    if (p.agreementId == "a0") one.payments.push_back(p);
  const HistoryRequest request =
      historyRequestOf(std::make_shared<const LedgerData>(one), false, DateTime::local(2026, 1, 1),
                       DateTime::local(2026, 1, 1), "tenant0", std::make_shared<const PropertiesById>(props));
  const double select600 = best([&] { sink += bareSelect(*db, " WHERE agreement_id = ?", {std::string("a0")}); });
  std::size_t historyRows = 0;
  const double history = best([&] { historyRows = computeHistoryRows(request).size(); });
  std::printf("contracts=%d payments=%zu due_entries=%zu history_rows=%zu select_s=%.4f screen_s=%.4f "
              "after_payment_s=%.4f select600_s=%.5f history600_s=%.5f\n",
              kContracts, ledger.payments.size(), occupancy.leases().size(), historyRows, select, screen, afterPayment,
              select600, history);
  if (sink == 42) std::printf(" ");
  std::printf("ratio_screen_vs_select=%.2f ratio_after_payment_vs_select=%.2f ratio_history600_vs_select=%.2f\n",
              screen / select, afterPayment / select, history / select600);
  return 0;
}
