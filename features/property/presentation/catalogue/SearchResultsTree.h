#pragma once
#include <QWidget>

#include <vector>

#include "features/property/domain/CatalogueSearch.h"
#include "features/property/presentation/catalogue/PropertyListView.h"

namespace tenvora {

class LazyGrid;

// The search results under the paths of their parents, as cards (only those in view are built), or the
// empty view with its clear-filters button.
class SearchResultsTree : public QWidget {
  Q_OBJECT
 public:
  // `groups` are the results in their order; `inputs` carries the list, maps, grants and callbacks as for a
  // level; `text` is the search as typed.
  SearchResultsTree(std::vector<ResultGroup> groups, QString text, PropertyListInputs inputs,
                    std::function<void()> onClearFilters, QWidget* parent = nullptr);

  const std::vector<ResultGroup>& groups() const { return groups_; }
  LazyGrid* grid() const { return grid_; }
  // The header chips' taps (tests).
  void openChainNode(int group, int index);

 private:
  QWidget* makeHeader(int group);
  std::vector<ResultGroup> groups_;
  PropertyListInputs in_;
  LazyGrid* grid_ = nullptr;
};

}  // namespace tenvora
