#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/foundation/ExactSum.h"
#include "features/finance/presentation/dashboard/ChartSeries.h"
#include "features/reminders/domain/DashboardCalculator.h"
#include "features/reminders/domain/DueSchedule.h"

namespace tenvora {

// The dashboard's figures over one loaded ledger and one read of the expense logs, kept as exact sums by calendar
// month, so that the totals of any month and the chart of any year are looked up, and a write redoes only the
// contracts, payments and logs it touched. At every step they equal the figures built afresh.
class DashboardFigures {
 public:
  // Everything of `ledger` and `logs`, in the calendar now active.
  void build(const LedgerLoaded& ledger, ExpenseLogs logs);
  // The figures of `next` when it patches the ledger these hold, or holds the same rows again, in the same
  // calendar; false, with nothing changed, when it does not: build again.
  bool update(const LedgerLoaded& next);
  // The expense logs of `ids` as the store holds them now (`current`, of any type); a log with no id is left.
  void updateLogs(const std::set<std::string>& ids, const std::vector<PropertyLog>& current);
  // Built from this very ledger load, in the calendar now active.
  bool holds(const LedgerLoaded& ledger) const;
  bool built() const { return built_; }

  DashboardTotals totals(const std::vector<PropertyModel>& properties, const LedgerLoaded& ledger,
                         const DateTime& month, std::optional<int> totalRooms, const DateTime& today) const;
  ChartSeries chart(const std::vector<DateTime>& months, int year) const;
  const std::vector<DueEntry>& dueEntries() const { return schedule_.entries(); }

 private:
  struct Sums {
    std::map<int, ExactSum> byMonth;
    void add(int key, double amount) { byMonth[key].add(amount); }
    void remove(int key, double amount) { byMonth[key].remove(amount); }
    double at(int key) const;
  };
  void countPayment(const PaymentModel& payment, int sign);
  // What a log adds to the sums, and no more of it: the figures hold one per log with an id (a later write may
  // replace it), not the log.
  struct CountedLog {
    double amount = 0.0;
    int monthKey = 0;  // of the resolution, or of the creation
    bool resolved = false;
    bool dated = false;  // an unresolved log without a creation date adds to the count only
  };
  CountedLog countedOf(const PropertyLog& log) const;
  void countLog(const CountedLog& log, int sign);
  void countDue(const DueSchedule::Slot& slot, double amount, int sign);

  DueSchedule schedule_;
  std::shared_ptr<const LedgerData> data_;
  std::uint64_t revision_ = 0;
  bool ethiopian_ = false;
  bool built_ = false;
  std::unordered_multimap<std::string, CountedLog> logs_;  // by log id
  Sums expected_;
  Sums collected_;
  Sums resolved_;
  Sums unresolved_;  // by the month created
  int unresolvedCount_ = 0;
  std::map<std::int64_t, int> dueDays_;  // due entries per due day
};

}  // namespace tenvora
