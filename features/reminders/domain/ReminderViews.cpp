/*
 * Picks the due entries that a view and a search ask for, totals the payments collected in a
 * period, and words the reminder text. A search is trimmed and lower-cased once, then tested
 * against the tenant's names and the names from the unit up to its root. Plain entry lists are
 * tested one by one; a DueSchedule is cut by binary search when there is no search text, because
 * its slots are in due order. Both paths must select the same entries, so a change to a window has
 * to be made in inDueWindow, inSlotWindow, windowRun and inViewWindow alike.
 */
#include "features/reminders/domain/ReminderViews.h"

#include <QMap>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <unordered_set>

#include "core/calendar/CalendarMode.h"
#include "core/calendar/DateArithmetic.h"
#include "core/calendar/DueDay.h"
#include "core/calendar/format/Money.h"
#include "core/foundation/ExactSum.h"
#include "core/l10n/Translate.h"
#include "features/lease/domain/rent/RentMath.h"

namespace tenvora {

namespace {

QString lowered(const std::string& s) { return QString::fromStdString(s).toLower(); }

// The names are joined by a space so that a search can span them: "sara al" finds first name
// "Sara" with last name "Ali". The needle must already be lower-cased, since only the names are
// lowered here.
bool tenantMatches(const TenantModel& tenant, const QString& needle) {
  const QString full = lowered(tenant.tenantFirstName + " " + tenant.tenantLastName.value_or(""));
  if (full.contains(needle)) return true;
  return tenant.businessName && lowered(*tenant.businessName).contains(needle);
}

// Up from the unit to its root; an id met twice ends the walk, so a parent loop cannot hang it.
bool ancestorMatches(const std::optional<std::string>& propertyId, const QString& needle,
                     const PropertiesById& propertiesById) {
  std::unordered_set<std::string> seen;
  std::optional<std::string> id = propertyId;
  while (id && seen.insert(*id).second) {
    auto it = propertiesById.find(*id);
    // A parent id that is not in the map ends the walk like a root.
    if (it == propertiesById.end()) return false;
    if (lowered(it->second.propertyName).contains(needle)) return true;
    id = it->second.parentId;
  }
  return false;
}

QString normalised(const QString& text) { return text.trimmed().toLower(); }

// ancestorMatches with each node's answer kept: units share their buildings and floors. A walk that meets an id
// twice keeps nothing, so a parent loop answers as the plain walk does.
class AncestorMatcher {
 public:
  // Keeps references only, so the needle and the map must outlive the matcher. The map must also
  // stay unchanged, or the kept answers would no longer fit it.
  AncestorMatcher(const QString& needle, const PropertiesById& propertiesById)
      : needle_(needle), propertiesById_(propertiesById) {}

  // Walks up until a kept answer, the root, an unknown id or a repeated id, then settles the nodes
  // passed. For unit U on floor F in building B, with only B's name matching, the first call keeps
  // true for B, F and U; another unit on F then stops at F after one step.
  bool operator()(const std::optional<std::string>& propertyId) {
    // These are pointers to the caller's id and to parent ids inside the map, so no strings are
    // copied during the walk.
    std::vector<const std::string*> walked;
    std::unordered_set<std::string_view> seen;
    std::optional<bool> tail;
    bool loop = false;
    for (const std::string* id = propertyId ? &*propertyId : nullptr; id;) {
      // A kept answer covers that node and everything above it, so nothing higher needs to be
      // visited.
      if (const auto known = answers_.find(*id); known != answers_.end()) {
        tail = known->second;
        break;
      }
      if (!seen.insert(*id).second) {
        loop = true;
        break;
      }
      const auto it = propertiesById_.find(*id);
      if (it == propertiesById_.end()) break;
      walked.push_back(id);
      id = it->second.parentId ? &*it->second.parentId : nullptr;
    }
    // On a loop no node has a top to start from, so a node's answer cannot be built from the one
    // above it. The names passed are tested directly instead.
    if (loop) {
      for (const std::string* id : walked)
        if (lowered(propertiesById_.at(*id).propertyName).contains(needle_)) return true;
      return false;
    }
    // Without a kept answer the walk ended at a root or an unknown id, and nothing above can
    // match.
    bool answer = tail.value_or(false);
    // Goes from the highest node down, because each answer is the node's own match or that of its
    // parent. Once one is true, those below take it over without lowering their names.
    for (auto it = walked.rbegin(); it != walked.rend(); ++it) {
      answer = answer || lowered(propertiesById_.at(**it).propertyName).contains(needle_);
      answers_.emplace(**it, answer);
    }
    return answer;
  }

 private:
  const QString& needle_;
  const PropertiesById& propertiesById_;
  std::unordered_map<std::string, bool> answers_;
};

// The due views by the one due rule (the period views are not due windows).
bool inDueWindow(ReminderViewType type, std::int64_t daysUntil) {
  const DueStanding standing = dueStandingOfDays(daysUntil);
  switch (type) {
    case ReminderViewType::dueSoon: return standing == DueStanding::dueSoon;
    case ReminderViewType::dueToday: return standing == DueStanding::dueToday;
    case ReminderViewType::overdue: return standing == DueStanding::overdue;
    // Takes in the days beyond the due-soon window as well, not just today and soon.
    case ReminderViewType::allDue: return standing != DueStanding::overdue;
    case ReminderViewType::yearly:
    case ReminderViewType::monthly: break;
  }
  return false;
}

// `month` is a full month key while `year` is a plain year. May 2024 has the key 2024 * 16 + 5 =
// 32389, and 32389 / 16 gives 2024 again; even a thirteenth month stays below 16 and cannot spill
// into the next year.
bool inSlotWindow(ReminderViewType type, const DueSchedule::Slot& slot, std::int64_t today, int month, int year) {
  switch (type) {
    case ReminderViewType::yearly: return slot.monthKey / 16 == year;
    case ReminderViewType::monthly: return slot.monthKey == month;
    default: return inDueWindow(type, slot.day - today);
  }
}

// Where the window of `type` starts and ends among slots in due order: each window is one run of them.
std::pair<std::size_t, std::size_t> windowRun(const std::vector<DueSchedule::Slot>& slots, ReminderViewType type,
                                              std::int64_t today, int month, int year) {
  // Binary search for the first slot where `beyond` holds, or the slot count if there is none. It
  // works only if `beyond` never turns false again further on, which the due order ensures for
  // both days and month keys.
  auto first = [&](auto beyond) {
    return std::size_t(std::partition_point(slots.begin(), slots.end(), [&](const auto& s) { return !beyond(s); }) -
                       slots.begin());
  };
  // The days until due that the view spans, by the one due rule.
  DueDaySpan span{};
  // A span includes its last day, so the run ends at the first slot past `span.to`. The two period
  // views return from inside the switch and leave the span unused.
  switch (type) {
    case ReminderViewType::dueSoon: span = dueDaySpan(DueStanding::dueSoon); break;
    case ReminderViewType::dueToday: span = dueDaySpan(DueStanding::dueToday); break;
    case ReminderViewType::overdue: span = dueDaySpan(DueStanding::overdue); break;
    case ReminderViewType::allDue:
      span = {dueDaySpan(DueStanding::dueToday).from, dueDaySpan(DueStanding::later).to};
      break;
    // The result is half open: from the first slot of the year to the first slot of a later one.
    // If the year has no slot, both positions are equal and the run is empty.
    case ReminderViewType::yearly:
      return {first([&](const auto& s) { return s.monthKey / 16 >= year; }),
              first([&](const auto& s) { return s.monthKey / 16 > year; })};
    case ReminderViewType::monthly:
      return {first([&](const auto& s) { return s.monthKey >= month; }),
              first([&](const auto& s) { return s.monthKey > month; })};
  }
  // Compared as days until due, as inSlotWindow does, so the open ends never overflow.
  return {first([&](const auto& s) { return s.day - today >= span.from; }),
          first([&](const auto& s) { return s.day - today > span.to; })};
}

}  // namespace

bool inViewWindow(ReminderViewType type, const DateTime& dueDate, const DateTime& today, const DateTime& selectedMonth,
                  const DateTime& selectedYear) {
  switch (type) {
    case ReminderViewType::yearly: return isSameYear(dueDate, selectedYear);
    case ReminderViewType::monthly: return isSameMonth(dueDate, selectedMonth);
    default: return inDueWindow(type, daysUntilDue(dueDate, today));
  }
}

bool matchesTenantOrUnit(const TenantModel& tenant, const std::optional<std::string>& propertyId, const QString& needle,
                         const PropertiesById& propertiesById) {
  // The walk up the units runs only when the tenant's names do not match.
  return tenantMatches(tenant, needle) || ancestorMatches(propertyId, needle, propertiesById);
}

bool matchesReminderSearch(const DueEntry& entry, const QString& needle, const PropertiesById& propertiesById) {
  return tenantMatches(entry.tenant, needle) || ancestorMatches(entry.contract.propertyId, needle, propertiesById);
}

std::vector<DueEntry> filterDueEntries(const std::vector<DueEntry>& entries, const PropertiesById& propertiesById,
                                       const ReminderQuery& query, const DateTime& now) {
  const QString needle = normalised(query.searchText);
  std::vector<DueEntry> out;
  for (const auto& e : entries) {
    if (!needle.isEmpty() && !matchesReminderSearch(e, needle, propertiesById)) continue;
    // The view's window always applies without a search. With one it applies only if the query
    // asks for it, so a search otherwise reaches entries of every date.
    if ((needle.isEmpty() || query.searchFollowsView) &&
        !inViewWindow(query.viewType, e.dueDate, now, query.selectedMonth, query.selectedYear))
      continue;
    out.push_back(e);
  }
  return out;
}

std::vector<DueEntry> filterDueEntries(const DueSchedule& schedule, const PropertiesById& propertiesById,
                                       const ReminderQuery& query, const DateTime& now) {
  // Months are read in the calendar the schedule was built in; after a switch the plain filter answers.
  if (schedule.ethiopian() != ethiopianCalendarEnabled())
    return filterDueEntries(schedule.entries(), propertiesById, query, now);
  const auto& entries = schedule.entries();
  // Runs parallel to the entries: `slots[i]` belongs to `entries[i]`.
  const auto& slots = schedule.slots();
  const std::int64_t today = wallDayNumber(now);
  const int month = calendarMonthKey(query.selectedMonth, schedule.ethiopian());
  // Dividing by 16 drops the month and leaves the year.
  const int year = calendarMonthKey(query.selectedYear, schedule.ethiopian()) / 16;
  const QString needle = normalised(query.searchText);
  std::vector<DueEntry> out;
  if (needle.isEmpty()) {
    const auto [from, to] = windowRun(slots, query.viewType, today, month, year);
    out.assign(entries.begin() + std::ptrdiff_t(from), entries.begin() + std::ptrdiff_t(to));
    return out;
  }
  // One matcher serves the whole loop, so units that share a building reuse its answer. It ends
  // with the call and cannot carry answers over to a changed property map.
  AncestorMatcher ancestors(needle, propertiesById);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (query.searchFollowsView && !inSlotWindow(query.viewType, slots[i], today, month, year)) continue;
    const DueEntry& e = entries[i];
    if (!tenantMatches(e.tenant, needle) && !ancestors(e.contract.propertyId)) continue;
    out.push_back(e);
  }
  return out;
}

CollectionTotals collectionTotals(bool isMonthly, const PropertiesById& propertiesById, const QString& searchText,
                                  const DateTime& selectedMonth, const DateTime& selectedYear, const LedgerData& ledger) {
  const QString needle = normalised(searchText);
  std::unordered_map<std::string, const AgreementModel*> agreements;
  std::unordered_map<std::string, const ContractModel*> contracts;
  std::unordered_map<std::string, const TenantModel*> tenants;
  // The lookup maps are needed only to search, so without one the totals take a single pass over
  // the payments. For a repeated id the first record is kept.
  if (!needle.isEmpty()) {
    for (const auto& a : ledger.agreements)
      if (a.agreementId) agreements.emplace(*a.agreementId, &a);
    for (const auto& c : ledger.contracts)
      if (c.contractId) contracts.emplace(*c.contractId, &c);
    for (const auto& t : ledger.tenants)
      if (t.tenantId) tenants.emplace(*t.tenantId, &t);
  }
  // Gives null for an absent id as well as an unknown one, which lets the agreement, contract and
  // tenant lookups below be chained.
  auto find = [](const auto& map, const std::optional<std::string>& id) -> decltype(map.begin()->second) {
    if (!id) return nullptr;
    auto it = map.find(*id);
    return it == map.end() ? nullptr : it->second;
  };
  // Each payment's month worked out once, in the active calendar, against the selection's.
  const bool ethiopian = ethiopianCalendarEnabled();
  const int month = calendarMonthKey(selectedMonth, ethiopian);
  const int year = calendarMonthKey(selectedYear, ethiopian) / 16;
  ExactSum total;
  CollectionTotals totals;
  for (const auto& p : ledger.payments) {
    if (!p.actualPayedDate) continue;
    const int key = calendarMonthKey(*p.actualPayedDate, ethiopian);
    if (isMonthly ? key != month : key / 16 != year) continue;
    if (!needle.isEmpty()) {
      const AgreementModel* a = find(agreements, p.agreementId);
      const ContractModel* c = a ? find(contracts, a->contractId) : nullptr;
      const TenantModel* t = c ? find(tenants, c->tenantId) : nullptr;
      // During a search a payment counts only if the chain reaches a tenant, even when its unit
      // would match. Without a search the chain is not looked at, and a payment with no agreement
      // counts too.
      if (!t) continue;
      if (!tenantMatches(*t, needle) && !ancestorMatches(c->propertyId, needle, propertiesById)) continue;
    }
    // A payment without an amount still counts as one and adds 0.
    ++totals.count;
    total.add(p.paidAmount.value_or(0.0));
  }
  totals.totalAmount = total.value();
  return totals;
}

QString buildReminderMessage(const DateTime& dueDate, const TenantModel& tenant, double amount, const DateTime& now,
                             const std::optional<QString>& currency) {
  // The days of the due card beside it, so the text never calls a cycle overdue that the card shows due today.
  const std::int64_t days = daysUntilDue(dueDate, now);
  const DueStanding standing = dueStandingOfDays(days);
  // Anything neither overdue nor due today gets the due-soon text, however far ahead it is.
  const char* key = standing == DueStanding::overdue    ? "paymentReminderOverdue"
                    : standing == DueStanding::dueToday ? "paymentReminderDueToday"
                                                        : "paymentReminderDueSoon";
  // Days are negative once the date has passed, so -3 is shown as 3.
  const std::int64_t count = std::llabs(days);
  // Both day names carry the same count, so each text can use the one that suits it. Counts of 0
  // and 1 take the singular word.
  const QMap<QString, QString> named{
      {"tenantName", QString::fromStdString(tenant.tenantFirstName)},
      {"formattedAmount", formatMoney(amount, currency ? *currency : translate("birr"))},
      {"daysUntilDue", QString::number(count)},
      {"daysOverdue", QString::number(count)},
      {"daysText", count > 1 ? translate("days") : translate("day")}};
  return translate(key, {}, named);
}

}  // namespace tenvora
