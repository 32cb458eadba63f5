#pragma once
#include <QCoroTask>

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/data/repository/DataRepository.h"
#include "core/foundation/Result.h"
#include "features/property/domain/PropertyModel.h"
#include "features/property/domain/VisibleProperties.h"

namespace tenvora {

struct UnresolvedLogCounts {
  int ownCount = 0;         // of the node itself
  int descendantCount = 0;  // of every node below it
  bool operator==(const UnresolvedLogCounts&) const = default;
};

struct UnresolvedExpenseTotals {
  int count = 0;
  double total = 0.0;
  bool operator==(const UnresolvedExpenseTotals&) const = default;
};

struct UnresolvedExpenseSummary {
  int count = 0;
  std::vector<PropertyModel> nodes;
  double total = 0.0;
  bool operator==(const UnresolvedExpenseSummary&) const = default;
};

// Open issues and unpaid expenses of the visible properties in the local store (never the backend); a log is
// open while resolvedAt is unset. Each query reads only the columns it needs. A store failure is the answer's
// failure.
class PropertyLocalQueries {
 public:
  PropertyLocalQueries(std::shared_ptr<DataRepository> data, std::shared_ptr<const VisibleProperties> visible)
      : data_(std::move(data)), visible_(std::move(visible)) {}

  // Nodes with an open issue or expense.
  QCoro::Task<Result<std::unordered_set<std::string>>> unresolvedLogPropertyIds();
  QCoro::Task<Result<std::unordered_set<std::string>>> unresolvedExpensePropertyIds();
  // Every unpaid expense of the visible properties.
  QCoro::Task<Result<UnresolvedExpenseTotals>> unresolvedExpenseTotals();
  // The listed nodes with unpaid expenses, by name; count and total over those nodes' expenses only.
  QCoro::Task<Result<UnresolvedExpenseSummary>> unresolvedExpenseProperties(std::vector<PropertyModel> nodes);
  // Open logs of the given type names on the node and, separately, below it (descendants from allNodes).
  QCoro::Task<Result<UnresolvedLogCounts>> countUnresolvedLogs(std::vector<PropertyModel> allNodes,
                                                               std::vector<std::string> types, std::string nodeId);
  QCoro::Task<Result<UnresolvedLogCounts>> countUnresolvedIssuesAndExpenses(std::vector<PropertyModel> allNodes,
                                                                            std::string nodeId);
  QCoro::Task<Result<UnresolvedLogCounts>> countUnresolvedExpenses(std::vector<PropertyModel> allNodes,
                                                                   std::string nodeId);
  // Every open issue and expense in one read (property id, type and amount only).
  Result<std::vector<PropertyLog>> openIssuesAndExpenses();
  // The unpaid amount of the node and everything below it, as one figure.
  QCoro::Task<Result<double>> unresolvedExpenseAmount(std::string nodeId, std::vector<PropertyModel> allNodes);

 private:
  Result<std::vector<PropertyLog>> openLogs(std::vector<std::string> types, std::vector<std::string> fields,
                                            std::optional<Condition> extra = std::nullopt);
  Result<std::unordered_set<std::string>> idsOfOpen(std::vector<std::string> types);

  std::shared_ptr<DataRepository> data_;
  std::shared_ptr<const VisibleProperties> visible_;
};

}  // namespace tenvora
