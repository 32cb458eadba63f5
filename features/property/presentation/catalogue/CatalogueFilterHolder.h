#pragma once
#include "core/foundation/Bloc.h"

namespace tenvora {

// The catalogue's search and filter modes. Holds only the two flags the page and the breadcrumb bar read
// so far; the search type, the advanced filters and the unresolved-log ids join them with the search bar.
struct CatalogueFilterState {
  bool unresolvedExpensesMode = false;
  bool searchActive = false;
  bool operator==(const CatalogueFilterState&) const = default;

  // Search or the unresolved-expenses mode: the breadcrumb bar hides.
  bool filteringOrUnresolved() const { return searchActive || unresolvedExpensesMode; }
};

// One for the whole application; the two modes exclude each other.
class CatalogueFilterHolder : public StateHolder<CatalogueFilterState> {
 public:
  CatalogueFilterHolder() : StateHolder(CatalogueFilterState{}) {}

  void setSearchActive(bool on);
  void toggleUnresolvedExpenseFilter(bool on);
  void clearAdvancedFilters();
  void resetCatalogueFilters() { emit(CatalogueFilterState{}); }
};

}  // namespace tenvora
