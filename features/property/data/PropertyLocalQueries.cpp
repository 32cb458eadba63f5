/*
 * Answers questions about open issues and expenses from the local store. The queries share
 * openLogs, which adds the open and type conditions and runs the query through the visibility
 * rule, so none of them reads logs around that rule. The counting and summing then happen in
 * memory over the few columns asked for. Questions about a subtree first derive the descendant ids
 * from the node list the caller passes, so a node absent from that list is not counted.
 */
#include "features/property/data/PropertyLocalQueries.h"

#include <QString>

#include <algorithm>

#include "features/property/domain/HierarchyWalks.h"

namespace tenvora {
namespace {
std::vector<sqlite::Value> values(const std::vector<std::string>& texts) {
  return {texts.begin(), texts.end()};
}
template <class Set>
std::vector<sqlite::Value> values(const Set& texts) {
  return {texts.begin(), texts.end()};
}
// A log without an amount adds nothing to the sum, though callers that count logs still count it.
double sumAmounts(const std::vector<PropertyLog>& logs) {
  double total = 0.0;
  for (const auto& l : logs) total += l.amount.value_or(0.0);
  return total;
}
const std::vector<std::string> kIssuesAndExpenses{"issue", "expense"};
const std::vector<std::string> kExpenses{"expense"};
}  // namespace

// The conditions in `where` apply together: unresolved, of the given types and, when given,
// `extra`. Only the named fields are requested, so callers must list each column they go on to
// read.
Result<std::vector<PropertyLog>> PropertyLocalQueries::openLogs(std::vector<std::string> types,
                                                                std::vector<std::string> fields,
                                                                std::optional<Condition> extra) {
  RecordQuery query;
  query.where.push_back(Condition::unset("resolvedAt"));
  // A single type becomes a plain equality; any other number of types, none included, goes through
  // the list form.
  if (types.size() == 1) query.where.push_back(Condition::eq("logType", types.front()));
  else query.where.push_back(Condition::in("logType", values(types)));
  if (extra) query.where.push_back(std::move(*extra));
  query.fields = std::move(fields);
  if (!visible_) return Failure::cache("No visible properties");
  return visible_->rows<PropertyLog>(std::move(query));
}

Result<std::vector<PropertyLog>> PropertyLocalQueries::openIssuesAndExpenses() {
  return openLogs(kIssuesAndExpenses, {"propertyId", "logType", "amount"});
}

Result<std::unordered_set<std::string>> PropertyLocalQueries::idsOfOpen(std::vector<std::string> types) {
  auto logs = openLogs(std::move(types), {"propertyId"});
  if (!logs) return logs.failure();
  std::unordered_set<std::string> ids;
  // Logs tied to no property are skipped, and several open logs on one property give a single id.
  for (const auto& l : logs.value())
    if (l.propertyId) ids.insert(*l.propertyId);
  return ids;
}

QCoro::Task<Result<std::unordered_set<std::string>>> PropertyLocalQueries::unresolvedLogPropertyIds() {
  co_return idsOfOpen(kIssuesAndExpenses);
}

QCoro::Task<Result<std::unordered_set<std::string>>> PropertyLocalQueries::unresolvedExpensePropertyIds() {
  co_return idsOfOpen(kExpenses);
}

QCoro::Task<Result<UnresolvedExpenseTotals>> PropertyLocalQueries::unresolvedExpenseTotals() {
  auto logs = openLogs(kExpenses, {"amount"});
  if (!logs) co_return logs.failure();
  // The count is the number of logs, not of properties: amounts 50, none and 20 give a count of 3
  // and a total of 70.
  co_return UnresolvedExpenseTotals{static_cast<int>(logs.value().size()), sumAmounts(logs.value())};
}

QCoro::Task<Result<UnresolvedExpenseSummary>> PropertyLocalQueries::unresolvedExpenseProperties(
    std::vector<PropertyModel> nodes) {
  auto logs = openLogs(kExpenses, {"propertyId", "amount"});
  if (!logs) co_return logs.failure();
  // Ids of the nodes passed in. With A and C listed and expenses of 50 and 20 on A and 30 on B,
  // the summary has a count of 2, a total of 70 and A as its one node.
  std::unordered_set<std::string> listed;
  for (const auto& n : nodes)
    if (n.propertyId) listed.insert(*n.propertyId);
  // Only the listed nodes' expenses: the banner agrees with its rows and shows nothing of other nodes.
  UnresolvedExpenseSummary summary;
  std::unordered_set<std::string> withExpenses;
  for (const auto& l : logs.value()) {
    if (!l.propertyId || !listed.count(*l.propertyId)) continue;
    withExpenses.insert(*l.propertyId);
    ++summary.count;
    summary.total += l.amount.value_or(0.0);
  }
  // The sort key is converted once per node instead of at each comparison. The pointers lead into
  // `nodes`, which must not change until they are copied into the summary.
  std::vector<std::pair<std::u16string, const PropertyModel*>> keyed;
  for (const auto& n : nodes)
    if (n.propertyId && withExpenses.count(*n.propertyId))
      keyed.emplace_back(QString::fromStdString(n.propertyName).toStdU16String(), &n);
  // Names compare by UTF-16 code unit, so case matters and "Zoo" comes before "apple". Nodes with
  // equal names keep the order in which they were passed.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [_, n] : keyed) summary.nodes.push_back(*n);
  co_return summary;
}

QCoro::Task<Result<UnresolvedLogCounts>> PropertyLocalQueries::countUnresolvedLogs(std::vector<PropertyModel> allNodes,
                                                                                   std::vector<std::string> types,
                                                                                   std::string nodeId) {
  // `types` is copied here, not moved, because the descendant query below needs it again.
  auto own = openLogs(types, {"propertyId"}, Condition::eq("propertyId", nodeId));
  if (!own) co_return own.failure();
  UnresolvedLogCounts counts;
  counts.ownCount = static_cast<int>(own.value().size());
  const auto below = descendantIdSet(nodeId, allNodes);
  // A leaf has no ids to ask for, so the second query is skipped and descendantCount stays 0.
  if (below.empty()) co_return counts;
  auto descendants = openLogs(types, {"propertyId"}, Condition::in("propertyId", values(below)));
  if (!descendants) co_return descendants.failure();
  counts.descendantCount = static_cast<int>(descendants.value().size());
  co_return counts;
}

QCoro::Task<Result<UnresolvedLogCounts>> PropertyLocalQueries::countUnresolvedIssuesAndExpenses(
    std::vector<PropertyModel> allNodes, std::string nodeId) {
  auto counts = co_await countUnresolvedLogs(std::move(allNodes), kIssuesAndExpenses, std::move(nodeId));
  co_return counts;
}

QCoro::Task<Result<UnresolvedLogCounts>> PropertyLocalQueries::countUnresolvedExpenses(
    std::vector<PropertyModel> allNodes, std::string nodeId) {
  auto counts = co_await countUnresolvedLogs(std::move(allNodes), kExpenses, std::move(nodeId));
  co_return counts;
}

QCoro::Task<Result<double>> PropertyLocalQueries::unresolvedExpenseAmount(std::string nodeId,
                                                                          std::vector<PropertyModel> allNodes) {
  const auto below = descendantIdSet(nodeId, allNodes);
  // The node's own id goes in with its descendants, so one query covers the subtree and the id
  // list is never empty. With 40 open on the node and 60 below it the answer is 100.
  std::vector<sqlite::Value> ids{sqlite::Value(nodeId)};
  ids.insert(ids.end(), below.begin(), below.end());
  auto logs = openLogs(kExpenses, {"amount"}, Condition::in("propertyId", std::move(ids)));
  if (!logs) co_return logs.failure();
  co_return sumAmounts(logs.value());
}

}  // namespace tenvora
