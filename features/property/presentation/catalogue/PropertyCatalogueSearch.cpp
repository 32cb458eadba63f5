#include "features/property/presentation/catalogue/PropertyCataloguePage.h"

#include <QTimer>

#include <utility>

#include "core/ui/assets/ControlAssets.h"
#include "features/property/domain/CatalogueSearch.h"

namespace tenvora {

void PropertyCataloguePage::recomputeSearchResults() {
  if (!isVisible()) {
    searchPending_ = true;
    return;
  }
  const auto& f = d_.filters->state();
  if (f.unresolvedExpensesMode) return;
  const std::string query = searchQueryOf(searchController_.text().toStdString());
  const bool wanted = !query.empty() || hasActiveAdvancedFilters(f.advancedFilters);
  if (wanted != f.searchActive) d_.filters->setSearchActive(wanted);
  if (!wanted) {
    searchResults_.clear();
    searchGroups_.clear();
    rebuildContent();
    return;
  }
  std::shared_ptr<const PropertyLedger> ledger;
  if (leaseFacts_ && leaseFacts_->ledgerLoaded) ledger = std::shared_ptr<const PropertyLedger>(leaseFacts_, &leaseFacts_->ledger);
  const CatalogueIndex& index = searchIndex_.get(allProperties_, listVersion_, std::move(ledger));
  const auto& now = d_.filters->state();
  const CatalogueQuery asked{.text = searchController_.text().toStdString(),
                            .type = now.searchType,
                            .filters = &now.advancedFilters,
                            .unresolvedIds = &now.unresolvedLogPropertyIds};
  const auto hits = index.search(asked);
  searchResults_ = index.copies(hits);
  searchGroups_ = index.resultGroups(index.group(hits));
  rebuildContent();
  if (!searchResults_.empty()) {
    std::weak_ptr<bool> alive = alive_;
    QTimer::singleShot(0, this, [this, alive] {
      if (!alive.expired()) syncPageToTrail();
    });
  }
}

}  // namespace tenvora
