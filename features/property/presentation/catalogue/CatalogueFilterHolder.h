#pragma once
#include <QCoroTask>

#include <functional>
#include <string>
#include <unordered_set>

#include "core/foundation/Bloc.h"
#include "core/foundation/Enums.h"
#include "core/foundation/Result.h"
#include "features/property/domain/AdvancedPropertyFilters.h"

namespace tenvora {

// The catalogue's search settings and filters.
struct CatalogueFilterState {
  bool unresolvedExpensesMode = false;
  bool searchActive = false;
  PropertySearchType searchType = PropertySearchType::all;
  AdvancedPropertyFilters advancedFilters{};
  std::unordered_set<std::string> unresolvedLogPropertyIds{};
  bool operator==(const CatalogueFilterState&) const = default;

  // Search or the unresolved-expenses mode: the breadcrumb bar hides.
  bool filteringOrUnresolved() const { return searchActive || unresolvedExpensesMode; }
};

// One for the whole application; the two modes exclude each other. The two operations that load the ids
// of nodes with open logs apply their change to the state current when the load ends; a failed load changes
// nothing and is logged.
class CatalogueFilterHolder : public StateHolder<CatalogueFilterState> {
 public:
  using IdLoader = std::function<QCoro::Task<Result<std::unordered_set<std::string>>>()>;
  explicit CatalogueFilterHolder(IdLoader loadUnresolvedIds = {});

  void setSearchActive(bool on);
  QCoro::Task<bool> toggleUnresolvedExpenseFilter(bool on);
  QCoro::Task<bool> applyAdvancedFilters(AdvancedPropertyFilters filters);
  void clearAdvancedFilters();
  void setSearchType(PropertySearchType type);
  void resetCatalogueFilters() { emit(CatalogueFilterState{}); }

 private:
  QCoro::Task<std::optional<std::unordered_set<std::string>>> loadIds();
  IdLoader load_;
};

}  // namespace tenvora
