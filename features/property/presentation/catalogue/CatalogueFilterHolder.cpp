/*
 * Changes the catalogue's search and filter settings by copying the state, editing the copy and
 * emitting it whole. Two operations may first wait for a set of ids; they return false when that
 * load fails and true once their change is emitted.
 */
#include "features/property/presentation/catalogue/CatalogueFilterHolder.h"

#include "core/foundation/AppLog.h"

namespace tenvora {

CatalogueFilterHolder::CatalogueFilterHolder(IdLoader loadUnresolvedIds)
    : StateHolder(CatalogueFilterState{}), load_(std::move(loadUnresolvedIds)) {}

void CatalogueFilterHolder::setSearchActive(bool on) {
  CatalogueFilterState next = state();
  next.searchActive = on;
  // Turning search on ends the unresolved mode; turning it off leaves that mode as it was.
  if (on) next.unresolvedExpensesMode = false;
  emit(next);
}

QCoro::Task<std::optional<std::unordered_set<std::string>>> CatalogueFilterHolder::loadIds() {
  // Without a loader the result is an empty set, which callers treat as a successful load, not as
  // a failure.
  if (!load_) co_return std::unordered_set<std::string>{};
  auto ids = co_await load_();
  if (!ids) {
    appLog("Loading the nodes with open logs failed: " + ids.failure().message, LogLevel::warning);
    co_return std::nullopt;
  }
  co_return ids.value();
}

QCoro::Task<bool> CatalogueFilterHolder::toggleUnresolvedExpenseFilter(bool on) {
  if (!on) {
    CatalogueFilterState next = state();
    next.unresolvedExpensesMode = false;
    emit(next);
    co_return true;
  }
  auto ids = co_await loadIds();
  if (!ids) co_return false;
  CatalogueFilterState next = state();  // the state as it is now, after the load
  next.unresolvedExpensesMode = true;
  next.searchActive = false;
  // Entering this mode also discards the advanced filters, so they don't narrow it further.
  next.advancedFilters = defaultAdvancedFilters();
  next.unresolvedLogPropertyIds = std::move(*ids);
  emit(next);
  co_return true;
}

QCoro::Task<bool> CatalogueFilterHolder::applyAdvancedFilters(AdvancedPropertyFilters filters) {
  std::optional<std::unordered_set<std::string>> ids;
  if (filters.unresolvedTasks) {
    ids = co_await loadIds();
    if (!ids) co_return false;
  }
  CatalogueFilterState next = state();
  // When no load was needed, the ids from an earlier one stay in the state.
  if (ids) next.unresolvedLogPropertyIds = std::move(*ids);
  if (hasActiveAdvancedFilters(filters)) next.searchActive = true;
  next.advancedFilters = std::move(filters);
  emit(next);
  co_return true;
}

void CatalogueFilterHolder::clearAdvancedFilters() {
  CatalogueFilterState next = state();
  // Only the filters go back to their defaults; searchActive keeps its value.
  next.advancedFilters = defaultAdvancedFilters();
  emit(next);
}

void CatalogueFilterHolder::setSearchType(PropertySearchType type) {
  CatalogueFilterState next = state();
  next.searchType = type;
  emit(next);
}

}  // namespace tenvora
