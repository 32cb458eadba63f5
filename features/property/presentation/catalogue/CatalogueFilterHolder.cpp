#include "features/property/presentation/catalogue/CatalogueFilterHolder.h"

namespace tenvora {

void CatalogueFilterHolder::setSearchActive(bool on) {
  CatalogueFilterState next = state();
  next.searchActive = on;
  if (on) next.unresolvedExpensesMode = false;
  emit(next);
}

void CatalogueFilterHolder::toggleUnresolvedExpenseFilter(bool on) {
  CatalogueFilterState next = state();
  next.unresolvedExpensesMode = on;
  if (on) next.searchActive = false;
  emit(next);
}

void CatalogueFilterHolder::clearAdvancedFilters() {
  // No advanced filters are held yet: nothing to clear.
}

}  // namespace tenvora
