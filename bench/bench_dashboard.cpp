// The dashboard's computations on a large portfolio in a temp store, against one bare SELECT of the six
// tables they read (every column, every row stepped), measured in the same run: the first build of the month's
// totals plus the year's chart series from loaded states (the expense logs read, both calendars), the room counts
// plus the totals, and the refresh after one payment is written as the application makes it (the ledger holder
// told the payment's ids reads that contract's rows again, the figures redo that contract); for comparison the
// same refresh by a full re-read (the whole ledger read again, then every figure).
#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/BareSelect.h"
#include "bench/BenchLedgerHolder.h"
#include "bench/PropertyBenchData.h"
#include "core/calendar/CalendarMode.h"
#include "core/data/repository/DataRepository.h"
#include "features/property/data/LocalVisibleProperties.h"
#include "features/auth/domain/UserSession.h"
#include "features/finance/data/summary/SummaryCountRepository.h"
#include "features/finance/presentation/dashboard/ChartSeries.h"
#include "features/finance/presentation/dashboard/DashboardFigures.h"
#include "features/lease/presentation/LedgerBloc.h"
#include "features/lease/domain/LeaseModels.h"
#include "features/lease/domain/UnitOccupancy.h"
#include "features/lease/domain/rent/ContractRows.h"
#include "features/lease/domain/rent/RentMath.h"
#include "features/property/data/PropertyRemoteDataSource.h"
#include "features/property/data/PropertyRepositoryImpl.h"

using namespace tenvora;
using namespace tenvora::bench;

namespace {

// Each fetch answers with the same network failure, so the property repository can draw only on
// the local store and no run waits for a server.
class NoRemote final : public PropertyRemoteDataSource {
 public:
  QCoro::Task<Result<OwnerNodes>> fetchPropertiesByOwner(std::string) override { co_return offline(); }
  QCoro::Task<Result<std::vector<std::string>>> fetchAccessiblePropertyIds(std::string) override { co_return offline(); }
  QCoro::Task<Result<std::vector<Json>>> fetchPropertyLogs(std::vector<std::string>) override { co_return offline(); }
  QCoro::Task<Result<std::string>> downloadPropertyFile(std::string) override { co_return offline(); }
  std::string storageEndpoint() const override { return {}; }

 private:
  static Failure offline() { return Failure::network("offline"); }
};

class FixedClock final : public Clock {
 public:
  // Noon-independent and fixed at 09:00 UTC on 15 January 2026, the same day that readLedger and
  // the totals calls use, so due amounts and month totals do not change with the day the benchmark
  // is run.
  DateTime nowUtc() const override { return DateTime::utc(2026, 1, 15, 9); }
};

std::string id(const char* prefix, int n) { return prefix + std::to_string(n); }

// Properties sit beside the loaded ledger because the totals, the occupancy and the ledger holder
// each take them as a separate argument.
struct Ledger {
  std::vector<PropertyModel> properties;
  LedgerLoaded loaded;
};

// Reads five record types from the local store and turns each into its model, then derives the
// occupancy. It bypasses the ledger holder, which makes it both the source of the preloaded states
// and the full re-read that the patched refresh is compared with.
Ledger readLedger(DataRepository& data) {
  Ledger l;
  // Each read kept in a local: a range over a temporary result's value would dangle.
  const auto properties = data.get<Property>().value();
  for (const auto& p : properties) l.properties.push_back(PropertyModel::fromStoredRecord(p));
  LedgerData d;
  const DateTime now = DateTime::utc(2026, 1, 15);
  const auto contracts = data.get<Contract>().value();
  for (const auto& c : contracts) d.contracts.push_back(ContractModel::fromStoredRecord(c, now));
  const auto agreements = data.get<Agreement>().value();
  for (const auto& a : agreements) d.agreements.push_back(AgreementModel::fromStoredRecord(a));
  const auto payments = data.get<Payment>().value();
  for (const auto& p : payments) d.payments.push_back(PaymentModel::fromStoredRecord(p));
  const auto tenants = data.get<Tenant>().value();
  for (const auto& t : tenants) d.tenants.push_back(TenantModel::fromStoredRecord(t));
  // The occupancy has to be computed before the next line moves the lists out of d.
  l.loaded.occupancy = computeUnitOccupancy(d.agreements, d.contracts, d.payments, l.properties, d.tenants);
  l.loaded.data = std::make_shared<const LedgerData>(std::move(d));
  return l;
}

// What one dashboard build computes from loaded states: the expense logs read, the figures built, the month's
// totals and the year's series.
void figures(const DashboardCalculator& calc, const LedgerLoaded& l, const std::vector<PropertyModel>& properties,
             std::optional<int> totalRooms) {
  // Built from nothing on each call, so a run measures a first build. The refresh in main keeps
  // one object alive instead and updates it.
  DashboardFigures f;
  f.build(l, calc.readExpenseLogs().value());
  // The result goes into a volatile so that the compiler cannot drop the work as unused.
  volatile double sink =
      f.totals(properties, l, DateTime::local(2026, 1, 1), totalRooms, DateTime::local(2026, 1, 15)).expectedThisMonth;
  // The year is asked for on each call because main switches the calendar between runs. 15 January
  // 2026 falls in 2026 of the Gregorian calendar and in 2018 of the Ethiopian one, and the chart's
  // months follow from that year.
  const int year = calendarYearOf(DateTime::local(2026, 1, 15));
  sink = sink + f.chart(calendarMonthsOf(year), year).maxValue;
}

// Hands back a reference into the holder's own state, to be used before the next event replaces
// that state. Any state other than a loaded ledger ends the program, so an error or a pending load
// is never timed as a result.
const LedgerLoaded& loadedOf(const LedgerBloc& bloc) {
  const auto* loaded = std::get_if<LedgerLoaded>(&bloc.state());
  if (!loaded) std::abort();
  return *loaded;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QTemporaryDir dir;
  DataRepositoryConfig config;
  config.backendUrl = "http://127.0.0.1:9";
  config.anonKey = "anon";
  config.currentUserId = [] { return std::optional<std::string>(kOwner); };
  config.lastUser = {[] { return std::optional<std::string>(); }, [](const std::string&) {}};
  config.folder = dir.path();
  auto data = DataRepository::create(config).value();
  if (!data->initialize()) return 1;

  // 10 sites, 200 buildings, 2,000 floors and 17,790 rooms: 20,000 nodes.
  Portfolio tree = writePortfolio(*data, 10, 20, 10, 9);
  const std::vector<Property> all = tree.all();
  {
    // One transaction spans the whole seeding, which spares a separate commit for each of the more
    // than 100,000 rows.
    auto tx = data->database().transaction();
    const int extra = 20000 - int(all.size());
    for (int i = 0; i < extra; ++i) {
      Property room = node("X" + std::to_string(i), PropertyType::room, tree.floors[size_t(i) % tree.floors.size()].propertyId);
      writeLocal(*data, room);
      tree.rooms.push_back(room);
    }
    for (int c = 0; c < 5000; ++c) {
      // Leases take every third room, so no two share one. The last, c = 4999, needs room 14997,
      // so the tree must hold at least 14,998 rooms.
      const Property& room = tree.rooms[size_t(c) * 3];
      Tenant t;
      t.tenantId = id("t", c);
      t.userId = kOwner;
      t.tenantFirstName = "Tenant";
      t.propertyId = room.propertyId;
      writeLocal(*data, t);
      Contract k;
      k.contractId = id("c", c);
      k.userId = kOwner;
      k.tenantId = t.tenantId;
      k.propertyId = room.propertyId;
      k.propertyType = PropertyType::room;
      // The day stays within 1 to 28 and so exists in every month. Lease 7 starts on 8 August
      // 2024. With the end fixed at 1 January 2027, every lease is running on the clock's date.
      k.contractStartDate = DateTime::local(2024, 1 + c % 12, 1 + c % 28);
      k.contractEndDate = DateTime::local(2027, 1, 1);
      writeLocal(*data, k);
      Agreement a;
      a.agreementId = id("a", c);
      a.contractId = k.contractId;
      a.userId = kOwner;
      a.propertyId = room.propertyId;
      a.paymentCycle = 1;
      // Lease 7 costs 1007, the amount the refresh below pays for it.
      a.rentPrice = 1000 + c % 500;
      writeLocal(*data, a);
      for (int p = 0; p < 10; ++p) {
        Payment pay;
        // Ten numbers are set aside for each lease, so ids never collide: lease 7 owns p70 to p79.
        pay.paymentId = id("p", c * 10 + p);
        pay.agreementId = a.agreementId;
        pay.userId = kOwner;
        pay.propertyId = room.propertyId;
        // Payments of one lease lie 73 days apart, wrapping at 730 days. Lease 7 pays on days 7,
        // 80 and so on up to 664. The largest offset, 729, is 30 December 2025, so no seeded
        // payment falls in January 2026 and that month's collected sum comes from the payments
        // added later.
        pay.actualPayedDate = DateTime::local(2024, 1, 1).addDays((c + 73 * p) % 730);
        pay.paidAmount = a.rentPrice;
        pay.paidForCycle = 1;
        writeLocal(*data, pay);
      }
    }
    for (int i = 0; i < 50000; ++i) {
      PropertyLog log;
      log.logId = id("l", i);
      // Logs go round the rooms in turn, so the expenses are spread over the portfolio instead of
      // piling up on a few rooms.
      log.propertyId = tree.rooms[size_t(i) % tree.rooms.size()].propertyId;
      log.userId = kOwner;
      log.logType = "expense";
      log.title = "Expense";
      log.amount = 10.0 + i % 90;
      log.createdAt = DateTime::local(2024, 1, 1).addDays(i % 730);
      // Logs 0, 3, 6 and so on stay unresolved; the others are resolved five days after they were
      // created.
      if (i % 3) log.resolvedAt = log.createdAt->addDays(5);
      writeLocal(*data, log);
    }
    tx.commit();
  }
  const std::string file = (dir.path() + "/" + DataRepository::kLocalFileName).toStdString();

  auto clock = std::make_shared<FixedClock>();
  auto session = std::make_shared<UserSession>();
  UserModel user;
  user.userId = kOwner;
  user.role = UserRole::landlord;
  session->setUser(user);
  auto properties = std::make_shared<PropertyRepositoryImpl>(data, std::make_shared<NoRemote>(), session, newUuid,
                                                             PropertyRepositoryImpl::Options{clock, {}, {}});
  SummaryCountRepository counts(data, session, properties);
  SummaryCountTotalsRepository totals(data, session, properties);
  DashboardCalculator calc(data, std::make_shared<LocalVisibleProperties>(data, session), clock);
  Ledger ledger = readLedger(*data);

  // The application's ledger holder over the lease repository, told of writes through its own channel.
  DataChangeNotifier notifier;
  auto ledgerBloc = makeLedgerHolder(data, session, clock, notifier);
  // The holder is given the properties before it is asked to fetch. Pending events are then run,
  // and loadedOf below stops the program if the ledger has not loaded by that point.
  ledgerBloc->add(UpdateLedgerProperties{ledger.properties});
  ledgerBloc->add(FetchLedgerEvent{});
  QCoreApplication::processEvents();
  DashboardFigures held;
  // Built once, outside any timing. The refresh runs below carry this object forward from one
  // payment to the next.
  held.build(loadedOf(*ledgerBloc), calc.readExpenseLogs().value());

  const int runs = 5;
  const double select = bestOf(runs, [&] { bareSelect(file); });
  const double gregorian = bestOf(runs, [&] { figures(calc, ledger.loaded, ledger.properties, 20000); });
  // The calendar is a process-wide setting, so it is switched back after the Ethiopian runs;
  // otherwise the refresh timings would use the other calendar.
  setEthiopianCalendarEnabled(true);
  const double ethiopian = bestOf(runs, [&] { figures(calc, ledger.loaded, ledger.properties, 20000); });
  setEthiopianCalendarEnabled(false);
  const double countsTime = bestOf(runs, [&] {
    volatile std::size_t sink = finish(counts.computeCounts(PropertyType::room)).value().size();
    sink = sink + std::size_t(finish(totals.getTotalAssetCounts(CountType::assets)).value().totalRooms);
  });
  // Shared by both refresh measurements, so each payment gets an id of its own. A repeated id
  // would replace the earlier row instead of adding one.
  int written = 0;
  auto pay = [&] {
    Payment pay;
    pay.paymentId = id("new", written++);
    // Agreement a7 belongs to lease 7, which was seeded on room 7 * 3 = 21. The room, the amount
    // and the ids named in the notice below must change together.
    pay.agreementId = "a7";
    pay.userId = kOwner;
    pay.propertyId = tree.rooms[21].propertyId;
    pay.actualPayedDate = DateTime::local(2026, 1, 10);
    pay.paidAmount = 1007;
    pay.paidForCycle = 1;
    if (!data->upsertLocalOnly(pay).ok()) std::abort();
  };
  const double refresh = bestOf(runs, [&] {
    pay();
    ChangedIds ids;
    // These ids tell the holder which lease to read again, so they must name the contract and
    // agreement that pay() has just written to.
    ids.contracts = {"c7"};
    ids.agreements = {"a7"};
    notifier.notify(DataType::lease, ids);
    QCoreApplication::processEvents();  // the holder hears of the write
    ledgerBloc->add(FetchLedgerEvent{});
    const LedgerLoaded& next = loadedOf(*ledgerBloc);
    // A run counts only if the new state was patched from an earlier one and the held figures
    // accepted that patch. Otherwise the program stops, so the time of another path is never
    // reported as that of the patch.
    if (next.patchedFrom == 0 || !held.update(next)) std::abort();
    volatile double sink = held.totals(ledger.properties, next, DateTime::local(2026, 1, 1), 20000,
                                       DateTime::local(2026, 1, 15)).collectedThisMonth;
    const int year = calendarYearOf(DateTime::local(2026, 1, 15));
    sink = sink + held.chart(calendarMonthsOf(year), year).maxValue;
  });
  const double fullRefresh = bestOf(runs, [&] {
    // The write is timed here too, as in the patched refresh, so the two differ only in how they
    // bring the figures up to date.
    pay();
    const Ledger fresh = readLedger(*data);
    figures(calc, fresh.loaded, fresh.properties, 20000);
  });

  // Times are divided by 1000 to print milliseconds. The ratios use them undivided, since both
  // sides share a unit.
  std::printf("bare select of six tables: %.1f ms\n", select / 1000);
  std::printf("totals + chart, Gregorian: %.1f ms, Ethiopian: %.1f ms\n", gregorian / 1000, ethiopian / 1000);
  std::printf("room counts + total counts: %.1f ms\n", countsTime / 1000);
  std::printf("refresh after one payment: %.1f ms (by a full re-read: %.1f ms)\n", refresh / 1000, fullRefresh / 1000);
  std::printf("ratio_gregorian_vs_select=%.2f ratio_ethiopian_vs_select=%.2f ratio_counts_vs_select=%.2f "
              "ratio_refresh_vs_select=%.2f ratio_full_refresh_vs_select=%.2f\n",
              gregorian / select, ethiopian / select, countsTime / select, refresh / select, fullRefresh / select);
  return 0;
}
