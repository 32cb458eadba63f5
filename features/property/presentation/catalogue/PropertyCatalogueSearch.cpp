#include "features/property/presentation/catalogue/PropertyCataloguePage.h"

#include <QTimer>

#include <utility>

#include "core/ui/assets/ControlAssets.h"
#include "features/property/domain/CatalogueSearch.h"
#include "features/property/presentation/catalogue/CatalogueFilterHolder.h"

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
    searchDebounce_->stop();
    // The results, their cards and the worker's index all go: a search's memory is given back after it.
    std::vector<PropertyModel>().swap(searchResults_);
    std::vector<ResultGroup>().swap(searchGroups_);
    searchRunner_->release();
    rebuildContent();
    return;
  }
  // A burst of keystrokes (and of list and lease answers) runs one search, after the last of them.
  searchDebounce_->start();
}

bool PropertyCataloguePage::searchPending() const { return searchDebounce_->isActive() || searchRunner_->busy(); }

void PropertyCataloguePage::runSearch() {
  const auto& f = d_.filters->state();
  if (f.unresolvedExpensesMode || !f.searchActive) return;
  CatalogueSearchRequest request;
  request.nodes = properties_;
  request.listVersion = listVersion_;
  if (leaseFacts_ && leaseFacts_->ledgerLoaded)
    request.ledger = std::shared_ptr<const PropertyLedger>(leaseFacts_, &leaseFacts_->ledger);
  request.text = searchController_.text().toStdString();
  request.type = f.searchType;
  request.filters = f.advancedFilters;
  request.unresolvedIds = f.unresolvedLogPropertyIds;
  std::weak_ptr<bool> alive = alive_;
  searchRunner_->run(std::move(request), [this, alive](CatalogueSearchAnswer answer) {
    if (!alive.expired()) showSearchAnswer(std::move(answer));
  });
}

void PropertyCataloguePage::showSearchAnswer(CatalogueSearchAnswer answer) {
  // The search was left while the worker ran.
  if (!d_.filters->state().searchActive || d_.filters->state().unresolvedExpensesMode) return;
  searchResults_ = std::move(answer.results);
  searchGroups_ = std::move(answer.groups);
  rebuildContent();
  if (!searchResults_.empty()) {
    std::weak_ptr<bool> alive = alive_;
    QTimer::singleShot(0, this, [this, alive] {
      if (!alive.expired()) syncPageToTrail();
    });
  }
}

}  // namespace tenvora
