#include "features/reports/domain/FinancialReportRows.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <unordered_map>

#include "core/calendar/CalendarMode.h"
#include "core/calendar/DateArithmetic.h"
#include "core/calendar/DueDay.h"
#include "core/foundation/MonthCounts.h"
#include "core/l10n/Translate.h"

namespace tenvora {

bool ReportPeriod::contains(const DateTime& value) const {
  return kind == ReportPeriodKind::monthly ? isSameMonth(value, date) : isSameYear(value, date);
}

namespace {

constexpr std::int32_t kNone = -1;

}  // namespace

// What the collections of one report work out once, by position in the records' lists.
struct ReportLookups::Cache {
  const Property* listed = nullptr;  // the list the property map was built from
  size_t listedCount = 0;
  // No repeated ids: each record with an id is the one the map holds for it, found without a lookup.
  bool everyListedHeld = false, oneAgreementPerId = false, oneContractPerId = false;
  std::vector<Node> nodes;  // by position in the list, sized at first use; a built node has ancestors
  // The nodes' chains, in blocks that never move: the rows hold on to them all at once.
  struct Chains {
    std::vector<std::unique_ptr<const Property*[]>> blocks;
    size_t used = 0, room = 0;
  };
  std::shared_ptr<Chains> chains = std::make_shared<Chains>();
  std::unordered_map<const Property*, Node> otherNodes;  // of properties the list does not hold

  bool holds(const Property* p) const {
    return !std::less<>{}(p, listed) && std::less<>{}(p, listed + listedCount);
  }

  // The ledger's links, made by the first collection that needs them.
  struct ContractLinks {
    const Node* node = nullptr;  // of the contract's property; none when it is unknown
    const Tenant* tenant = nullptr;
    bool made = false;
  };
  bool linked = false;
  std::vector<std::int32_t> agreementOfPayment;     // of a dated payment: the agreement the map holds for its id
  std::vector<std::int64_t> monthsPaidByAgreement;  // over its dated payments, absent cycles counting 1
  std::vector<std::int32_t> contractOfAgreement;    // the contract the map holds for the agreement's contract id
  std::vector<std::int32_t> heldAgreement;          // the agreement the map holds for the agreement's own id
  std::vector<ContractLinks> contractLinks;
};

ReportLookups::ReportLookups() : cache_(std::make_unique<Cache>()) {}
ReportLookups::ReportLookups(ReportLookups&&) noexcept = default;
ReportLookups& ReportLookups::operator=(ReportLookups&&) noexcept = default;
ReportLookups::~ReportLookups() = default;

ReportLookups::Cache& cacheOf(const ReportLookups& lookups) { return *lookups.cache_; }

ReportLookups reportLookupsOf(const ReportRecords& records) {
  ReportLookups l;
  size_t propertyIds = 0, agreementIds = 0, contractIds = 0;
  l.properties.reserve(records.properties.size());
  for (const Property& p : records.properties)
    if (p.propertyId) {
      l.properties.insertOrAssign(*p.propertyId, &p);
      ++propertyIds;
    }
  l.agreements.reserve(records.agreements.size());
  l.contracts.reserve(records.contracts.size());
  l.tenants.reserve(records.tenants.size());
  for (const Agreement& a : records.agreements)
    if (a.agreementId) {
      l.agreements.insertOrAssign(*a.agreementId, &a);
      ++agreementIds;
    }
  for (const Contract& c : records.contracts)
    if (c.contractId) {
      l.contracts.insertOrAssign(*c.contractId, &c);
      ++contractIds;
    }
  for (const Tenant& t : records.tenants)
    if (t.tenantId) l.tenants.insertOrAssign(*t.tenantId, &t);
  ReportLookups::Cache& cache = *l.cache_;
  cache.listed = records.properties.data();
  cache.listedCount = records.properties.size();
  cache.everyListedHeld = l.properties.size() == propertyIds;
  cache.oneAgreementPerId = l.agreements.size() == agreementIds;
  cache.oneContractPerId = l.contracts.size() == contractIds;
  return l;
}

const ReportLookups::Node& ReportLookups::node(const std::optional<std::string>& propertyId) const {
  static const Node none;
  if (!propertyId) return none;
  const auto known = properties.find(*propertyId);
  if (known == properties.end()) return none;  // no ancestors, no owner
  return node(known->second);
}

const ReportLookups::Node& ReportLookups::node(const Property* property) const {
  static const Node none;
  if (!property->propertyId) return none;
  Cache& c = *cache_;
  if (!c.everyListedHeld || !c.holds(property)) {
    // The chain goes by ids: a property that lost its id to a later one has the winner's node.
    const auto held = properties.find(*property->propertyId);
    if (held == properties.end()) return none;
    property = held->second;
  }
  Node* n = nullptr;
  if (c.holds(property)) {
    if (c.nodes.empty()) c.nodes.resize(c.listedCount);
    n = &c.nodes[size_t(property - c.listed)];
  } else {
    n = &c.otherNodes[property];
  }
  if (n->ancestors.empty()) {
    QVarLengthArray<const Property*, 16> walk;
    walkAncestors(*property, properties, walk);
    Cache::Chains& chains = *c.chains;
    if (chains.room - chains.used < size_t(walk.size())) {
      chains.room = std::max<size_t>(4096, size_t(walk.size()));
      chains.blocks.push_back(std::make_unique<const Property*[]>(chains.room));
      chains.used = 0;
    }
    const Property** chain = chains.blocks.back().get() + chains.used;
    std::reverse_copy(walk.begin(), walk.end(), chain);
    chains.used += size_t(walk.size());
    n->ancestors = AncestorChain(c.chains, std::span<const Property* const>(chain, size_t(walk.size())));
    // The owner walk goes up the same chain: its first node with owners, from the property upwards.
    for (const Property* up : walk)
      if (up->owners && !up->owners->empty()) {
        n->ownerName = reportOwnerNameOf(*up->owners);
        break;
      }
  }
  return *n;
}

const Tenant& placeholderReportTenant() {
  static const Tenant placeholder = [] {
    Tenant t;
    t.tenantFirstName = "N/A";
    return t;
  }();
  return placeholder;
}

QString reportTenantName(const Tenant* tenant) {
  if (!tenant) tenant = &placeholderReportTenant();
  return (QString::fromStdString(tenant->tenantFirstName) + ' ' +
          QString::fromStdString(tenant->tenantLastName.value_or("")))
      .trimmed();
}

namespace {

using Cache = ReportLookups::Cache;

template <class Map>
auto find(const Map& map, const std::optional<std::string>& id) -> decltype(map.begin()->second) {
  if (!id) return nullptr;
  const auto it = map.find(*id);
  return it == map.end() ? nullptr : it->second;
}

// A lookup that remembers its last answer: records of one parent usually follow each other.
template <class Map>
class RecentFind {
  using Found = typename Map::mapped_type;

 public:
  explicit RecentFind(const Map& map) : map_(map) {}
  Found operator()(const std::optional<std::string>& id) {
    if (!id) return nullptr;
    if (!last_ || !sameId(*last_, *id)) {
      last_ = &*id;
      found_ = find(map_, id);
    }
    return found_;
  }

 private:
  const Map& map_;
  const std::string* last_ = nullptr;
  Found found_ = nullptr;
};

const Tenant* tenantOf(const Contract& contract, const ReportLookups& l) {
  const Tenant* t = find(l.tenants, contract.tenantId);
  return t ? t : &placeholderReportTenant();
}

// Payment to agreement to contract, each by the record the map holds for the id, and the months paid: once
// for every collection. `onPayment` sees each dated payment with a known agreement as it is linked, so the
// collection that links reads the payments once.
template <class OnPayment>
Cache& linked(const ReportRecords& records, const ReportLookups& l, OnPayment&& onPayment) {
  Cache& c = cacheOf(l);
  if (c.linked) return c;
  c.linked = true;
  const Agreement* const agreements = records.agreements.data();
  const Contract* const contracts = records.contracts.data();
  c.contractOfAgreement.assign(records.agreements.size(), kNone);
  c.heldAgreement.assign(records.agreements.size(), kNone);
  RecentFind contractOf(l.contracts);
  for (size_t i = 0; i < records.agreements.size(); ++i) {
    const Agreement& a = records.agreements[i];
    if (const Contract* k = contractOf(a.contractId)) c.contractOfAgreement[i] = std::int32_t(k - contracts);
    if (!a.agreementId) continue;
    if (const Agreement* held = c.oneAgreementPerId ? &a : find(l.agreements, a.agreementId))
      c.heldAgreement[i] = std::int32_t(held - agreements);
  }
  c.contractLinks.assign(records.contracts.size(), {});
  c.agreementOfPayment.assign(records.payments.size(), kNone);
  c.monthsPaidByAgreement.assign(records.agreements.size(), 0);
  RecentFind agreementOf(l.agreements);
  for (size_t i = 0; i < records.payments.size(); ++i) {
    const Payment& p = records.payments[i];
    if (!p.actualPayedDate) continue;
    if (const Agreement* a = agreementOf(p.agreementId)) {
      const auto at = std::int32_t(a - agreements);
      c.agreementOfPayment[i] = at;
      c.monthsPaidByAgreement[size_t(at)] = plusPaidMonths(c.monthsPaidByAgreement[size_t(at)], p, 1);
      onPayment(i, at);
    }
  }
  return c;
}

// The node of a contract's property and its tenant, by the contract's position.
const Cache::ContractLinks& linksOf(Cache& c, size_t contract, const ReportRecords& records, const ReportLookups& l) {
  Cache::ContractLinks& links = c.contractLinks[contract];
  if (!links.made) {
    links.made = true;
    const Contract& k = records.contracts[contract];
    if (const Property* property = find(l.properties, k.propertyId)) links.node = &l.node(property);
    links.tenant = tenantOf(k, l);
  }
  return links;
}

// The wall-clock reading of a time as microseconds: with its kind, the whole of a DateTime, found without
// the time zone.
struct Wall {
  std::int64_t us = 0;
  bool utc = false;
  bool operator==(const Wall&) const = default;
};
Wall wallOf(const DateTime& t) { return {t.wallMicroseconds(), t.isUtc()}; }

// ReportPeriod::contains with the period's own fields read once. Gregorian fields are read straight off the
// value, as the calendar's isSameYear and isSameMonth do; the Ethiopian calendar goes through them.
class PeriodTest {
 public:
  explicit PeriodTest(const ReportPeriod& period)
      : period_(period), gregorian_(!ethiopianCalendarEnabled()), year_(period.date.year()), month_(period.date.month()) {}
  bool operator()(const DateTime& value) const {
    if (!gregorian_) return period_.contains(value);
    int year, month, day;
    value.date(year, month, day);
    return year == year_ && (period_.kind != ReportPeriodKind::monthly || month == month_);
  }

 private:
  const ReportPeriod& period_;
  bool gregorian_;
  int year_, month_;
};

// Instants of times, each wall-clock reading asked of the time zone once: a local time's instant goes
// through the zone every time it is asked for, and a report's rows share few distinct dates. The last answers
// sit in a small table before the map, as most rows ask for one of a handful.
class Instants {
 public:
  std::int64_t of(const DateTime& t) { return of(t, wallOf(t)); }
  std::int64_t of(const DateTime& t, const Wall& w) {
    if (w.utc) return w.us;
    Recent& recent = recent_[size_t((std::uint64_t(w.us) * 0x9E3779B97F4A7C15ULL) >> 58)];
    if (recent.known && recent.wall == w.us) return recent.instant;
    auto [it, added] = local_.try_emplace(w.us, 0);
    if (added) it->second = t.microsecondsSinceEpoch();
    recent = {w.us, it->second, true};
    return it->second;
  }

 private:
  struct Recent {
    std::int64_t wall = 0, instant = 0;
    bool known = false;
  };
  std::array<Recent, 64> recent_{};
  std::unordered_map<std::int64_t, std::int64_t> local_;
};

// What a row is made of is picked with the key it sorts by; the keys are sorted stably with the picks'
// positions, 16 bytes apiece, and the rows made once, in that order, from the picks alone.
template <class Pick>
std::vector<std::uint32_t> sortedOrder(const std::vector<Pick>& picks) {
  std::vector<std::pair<std::int64_t, std::uint32_t>> keys(picks.size());
  for (std::uint32_t i = 0; i < picks.size(); ++i) keys[i] = {picks[i].key, i};
  const auto before = [](const auto& x, const auto& y) { return x.first < y.first; };
  if (!std::is_sorted(keys.begin(), keys.end(), before)) std::stable_sort(keys.begin(), keys.end(), before);
  std::vector<std::uint32_t> order(picks.size());
  for (size_t i = 0; i < keys.size(); ++i) order[i] = keys[i].second;
  return order;
}

// Due dates and terms of contracts, each distinct start (and end) worked out once: a portfolio's contracts
// share few start dates, and every one costs the calendar a dozen field readings.
class DueDates {
 public:
  struct Due {
    DateTime date;
    bool inPeriod = false;
    std::int64_t instant = 0;
  };

  DueDates(const PeriodTest& inPeriod, Instants& instants) : inPeriod_(inPeriod), instants_(instants) {}

  // The first unpaid month's due date of a contract from `start`.
  const Due& due(const DateTime& start, const Wall& startWall, std::int64_t monthsPaid) {
    const int months = int(std::clamp<std::int64_t>(monthsPaid, -1200000, 1200000));
    const Key key{startWall, months};
    if (lastDue_ && lastDue_->first == key) return lastDue_->second;
    auto [it, added] = dues_.try_emplace(key);
    if (added) {
      Due& d = it->second;
      d.date = addMonths(start, months);
      d.inPeriod = inPeriod_(d.date);
      d.instant = instants_.of(d.date);
    }
    lastDue_ = &*it;
    return it->second;
  }

  int termMonths(const DateTime& start, const Wall& startWall, const DateTime& end) {
    const Term key{startWall, wallOf(end)};
    if (lastTerm_ && lastTerm_->first == key) return lastTerm_->second;
    auto [it, added] = terms_.try_emplace(key, 0);
    if (added) it->second = monthsBetween(start, end);
    lastTerm_ = &*it;
    return it->second;
  }

 private:
  struct Key {
    Wall start;
    int months = 0;
    bool operator==(const Key&) const = default;
  };
  struct Term {
    Wall start, end;
    bool operator==(const Term&) const = default;
  };
  static size_t mix(std::uint64_t h) { return size_t((h ^ (h >> 29)) * 0xBF58476D1CE4E5B9ULL); }
  struct KeyHash {
    size_t operator()(const Key& k) const {
      return mix(std::uint64_t(k.start.us) * 31 + std::uint64_t(k.months) * 2 + k.start.utc);
    }
  };
  struct TermHash {
    size_t operator()(const Term& k) const {
      return mix(std::uint64_t(k.start.us) * 0x9E3779B97F4A7C15ULL + std::uint64_t(k.end.us) * 2 +
                 k.start.utc * 4 + k.end.utc);
    }
  };

  const PeriodTest& inPeriod_;
  Instants& instants_;
  std::unordered_map<Key, Due, KeyHash> dues_;
  std::unordered_map<Term, int, TermHash> terms_;
  // The last contract's, asked again first: contracts made together follow each other.
  const std::pair<const Key, Due>* lastDue_ = nullptr;
  const std::pair<const Term, int>* lastTerm_ = nullptr;
};

struct StatusTexts {
  QString resolved = translate("resolved"), pending = translate("pending");
};

struct ExpensePick {
  std::int64_t key = 0;
  const PropertyLog* log = nullptr;
  const ReportLookups::Node* node = nullptr;
  std::optional<DateTime> resolvedAt;
  double price = 0;
};

// The logs `keep` takes of each listed property, in list order, then log order; `keyOf` gives each its sort
// key. They are picked reading the logs once in the order they lie in, then placed by their property's
// position in the list: no list per property.
template <class Keep, class KeyOf>
std::vector<ExpensePick> listedExpenses(const ReportRecords& records, const ReportLookups& l, Keep&& keep,
                                        KeyOf&& keyOf) {
  const Cache& c = cacheOf(l);
  const Property* const listed = records.properties.data();
  std::vector<ExpensePick> picked;
  std::vector<std::uint32_t> positions;
  std::vector<std::uint32_t> start(records.properties.size() + 1, 0);
  for (const PropertyLog& log : records.logs) {
    if (!log.logType || !sameId(*log.logType, "expense") || !log.propertyId || !keep(log)) continue;
    const Property* property = find(l.properties, log.propertyId);
    if (!property) continue;
    picked.push_back({keyOf(log), &log, &l.node(property), log.resolvedAt, log.amount.value_or(0)});
    const auto at = std::uint32_t(property - listed);
    positions.push_back(at);
    ++start[at + 1];
  }
  if (picked.empty()) return picked;
  for (size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
  std::vector<std::uint32_t> placed(picked.size());
  {
    std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
    for (std::uint32_t i = 0; i < positions.size(); ++i) placed[next[positions[i]]++] = i;
  }
  std::vector<ExpensePick> picks;
  picks.reserve(picked.size());
  const auto place = [&](size_t at) {
    for (std::uint32_t i = start[at]; i < start[at + 1]; ++i) picks.push_back(picked[placed[i]]);
  };
  if (c.everyListedHeld) {
    // The list's order is the positions' order, and a property without an id has no logs.
    for (size_t at = 0; at < records.properties.size(); ++at) place(at);
  } else {
    // A property listed twice under one id shows its logs twice.
    for (const Property& p : records.properties)
      if (p.propertyId) place(size_t(find(l.properties, p.propertyId) - listed));
  }
  return picks;
}

std::vector<FinancialExpenseRow> expenseRows(const std::vector<ExpensePick>& picks,
                                             const std::vector<std::uint32_t>& order) {
  const StatusTexts texts;
  std::vector<FinancialExpenseRow> rows(picks.size());
  for (size_t i = 0; i < picks.size(); ++i) {
    const ExpensePick& pick = picks[order[i]];
    FinancialExpenseRow& row = rows[i];
    row.ancestors = pick.node->ancestors;
    row.log = pick.log;
    row.resolvedDate = pick.resolvedAt;
    row.price = pick.price;
    row.status = pick.resolvedAt ? texts.resolved : texts.pending;
    row.ownerName = pick.node->ownerName;
  }
  return rows;
}

}  // namespace

std::vector<FinancialPaymentRow> collectPaymentRows(const ReportPeriod& period, const ReportRecords& records,
                                                    const ReportLookups& l) {
  Cache& c = cacheOf(l);
  const PeriodTest inPeriod(period);
  Instants instants;
  struct Pick {
    std::int64_t key;
    const Cache::ContractLinks* links;
    DateTime date;
    double amount;
  };
  std::vector<Pick> picks;
  const auto take = [&](size_t i, std::int32_t agreement) {
    const Payment& p = records.payments[i];
    if (!inPeriod(*p.actualPayedDate)) return;
    const std::int32_t contract = c.contractOfAgreement[size_t(agreement)];
    if (contract == kNone) return;
    const Cache::ContractLinks& links = linksOf(c, size_t(contract), records, l);
    if (!links.node) return;
    const DateTime& date = *p.actualPayedDate;
    picks.push_back({instants.of(date, wallOf(date)), &links, date, p.paidAmount.value_or(0)});
  };
  if (!c.linked) {
    linked(records, l, take);
  } else {
    for (size_t i = 0; i < records.payments.size(); ++i)
      if (const std::int32_t agreement = c.agreementOfPayment[i]; agreement != kNone) take(i, agreement);
  }
  std::vector<FinancialPaymentRow> rows;
  rows.reserve(picks.size());
  for (const std::uint32_t i : sortedOrder(picks)) {
    const Pick& pick = picks[i];
    rows.push_back({pick.links->node->ancestors, pick.links->tenant, pick.amount, pick.date, pick.links->node->ownerName});
  }
  return rows;
}

std::vector<FinancialDueRow> collectDueRows(const ReportPeriod& period, const ReportRecords& records,
                                            const ReportLookups& l, const DateTime& now) {
  // Months paid per contract id with its last agreement, kept by the position of the record the lookups hold
  // for that id.
  Cache& c = linked(records, l, [](size_t, std::int32_t) {});
  struct ContractPaid {
    std::int64_t months = 0;
    const Agreement* last = nullptr;
  };
  const Contract* const contractsBase = records.contracts.data();
  std::vector<ContractPaid> paidByContract(records.contracts.size());
  for (size_t i = 0; i < records.agreements.size(); ++i) {
    const std::int32_t contract = c.contractOfAgreement[i];
    if (contract == kNone) continue;
    ContractPaid& paid = paidByContract[size_t(contract)];
    if (const std::int32_t held = c.heldAgreement[i]; held != kNone) paid.months += c.monthsPaidByAgreement[size_t(held)];
    paid.last = &records.agreements[i];
  }

  const QString overdueText = translate("overdue"), dueTodayText = translate("dueToday"), dueText = translate("due");
  const PeriodTest inPeriod(period);
  Instants instants;
  DueDates dates(inPeriod, instants);
  struct Pick {
    std::int64_t key;
    const Cache::ContractLinks* links;
    const DateTime* dueDate;
    double amount;
  };
  std::vector<Pick> picks;
  for (size_t i = 0; i < records.contracts.size(); ++i) {
    const Contract& k = records.contracts[i];
    if (k.contractEndedOn || !k.contractId || !k.contractStartDate) continue;
    const Contract* known = c.oneContractPerId ? &k : find(l.contracts, k.contractId);
    if (!known) continue;
    const ContractPaid& paid = paidByContract[size_t(known - contractsBase)];
    if (!paid.last) continue;
    const Wall startWall = wallOf(*k.contractStartDate);
    const DueDates::Due& due = dates.due(*k.contractStartDate, startWall, paid.months);
    if (!due.inPeriod) continue;
    const int contractMonths =
        k.contractEndDate ? dates.termMonths(*k.contractStartDate, startWall, *k.contractEndDate) : 0;
    if (paid.months >= contractMonths) continue;
    const Cache::ContractLinks& links = linksOf(c, i, records, l);
    if (!links.node) continue;
    picks.push_back({due.instant, &links, &due.date, paid.last->rentPrice.value_or(0)});
  }
  const std::vector<std::uint32_t> order = sortedOrder(picks);
  std::vector<FinancialDueRow> rows(picks.size());
  for (size_t i = 0; i < picks.size(); ++i) {
    const Pick& pick = picks[order[i]];
    FinancialDueRow& row = rows[i];
    row.ancestors = pick.links->node->ancestors;
    row.tenant = pick.links->tenant;
    row.dueDate = *pick.dueDate;
    row.amount = pick.amount;
    const DueStanding standing = dueStanding(*pick.dueDate, now);
    row.statusKind = standing == DueStanding::overdue    ? FinancialDueRow::Status::overdue
                     : standing == DueStanding::dueToday ? FinancialDueRow::Status::dueToday
                                                         : FinancialDueRow::Status::due;
    row.status = standing == DueStanding::overdue    ? overdueText
                 : standing == DueStanding::dueToday ? dueTodayText
                                                     : dueText;
    row.ownerName = pick.links->node->ownerName;
  }
  return rows;
}

std::vector<FinancialExpenseRow> collectPendingExpenseRows(const ReportRecords& records, const ReportLookups& l) {
  const auto picks = listedExpenses(
      records, l, [](const PropertyLog& log) { return !log.resolvedAt; }, [](const PropertyLog&) { return 0; });
  return expenseRows(picks, sortedOrder(picks));
}

std::vector<FinancialExpenseRow> collectResolvedExpenseRows(const ReportPeriod& period, const ReportRecords& records,
                                                            const ReportLookups& l) {
  const PeriodTest inPeriod(period);
  Instants instants;
  auto picks = listedExpenses(
      records, l, [&](const PropertyLog& log) { return log.resolvedAt && inPeriod(*log.resolvedAt); },
      [&](const PropertyLog& log) { return instants.of(*log.resolvedAt, wallOf(*log.resolvedAt)); });
  return expenseRows(picks, sortedOrder(picks));
}

std::vector<FinancialExpenseRow> collectExpenseRows(const ReportPeriod& period, const ReportRecords& records,
                                                    const ReportLookups& l) {
  const PeriodTest inPeriod(period);
  Instants instants;
  // Pending first in log order, then resolved newest first: a pending row sorts below every instant.
  auto picks = listedExpenses(
      records, l, [&](const PropertyLog& log) { return !log.resolvedAt || inPeriod(*log.resolvedAt); },
      [&](const PropertyLog& log) {
        return log.resolvedAt ? -instants.of(*log.resolvedAt, wallOf(*log.resolvedAt))
                              : std::numeric_limits<std::int64_t>::min();
      });
  return expenseRows(picks, sortedOrder(picks));
}

double sumPaymentAmounts(const std::vector<FinancialPaymentRow>& rows) {
  double sum = 0;
  for (const auto& r : rows) sum += r.amount;
  return sum;
}

double sumExpensePrices(const std::vector<FinancialExpenseRow>& rows) {
  double sum = 0;
  for (const auto& r : rows) sum += r.price;
  return sum;
}

}  // namespace tenvora
