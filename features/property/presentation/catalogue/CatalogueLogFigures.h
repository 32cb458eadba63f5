#pragma once
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "features/property/data/PropertyLocalQueries.h"
#include "features/property/presentation/catalogue/CatalogueTrail.h"

namespace tenvora {

// One open issue or expense of the local store, as the catalogue's figures need it.
struct OpenLogRow {
  std::string propertyId;
  bool expense = false;
  double amount = 0;
};

// The unresolved-log figures of one node list: one read of the open logs folded per node, the figures of
// the nodes below summed over the list's descendants map. Made once per list; cards only look up.
class CatalogueLogFigures {
 public:
  CatalogueLogFigures(const std::vector<OpenLogRow>& rows, std::shared_ptr<const DescendantsMap> descendants);

  // Open issues and expenses on the node and below it.
  UnresolvedLogCounts issuesAndExpenses(const std::string& id) const;
  UnresolvedLogCounts expenses(const std::string& id) const;
  // Unpaid amount of the node and everything below it.
  double expenseAmount(const std::string& id) const;

 private:
  struct Own {
    int all = 0;
    int expenses = 0;
    double amount = 0;
  };
  template <class F>
  void eachBelow(const std::string& id, F f) const;

  std::unordered_map<std::string, Own> own_;
  std::shared_ptr<const DescendantsMap> descendants_;
};

}  // namespace tenvora
