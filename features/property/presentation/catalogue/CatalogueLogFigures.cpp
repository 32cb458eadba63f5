/*
 * Folds the open log rows once into sums per node, then answers each query from those sums. A
 * query takes the node's own entry and adds the entries of the nodes listed below it in the
 * descendants map.
 */
#include "features/property/presentation/catalogue/CatalogueLogFigures.h"

namespace tenvora {

CatalogueLogFigures::CatalogueLogFigures(const std::vector<OpenLogRow>& rows, std::shared_ptr<const DescendantsMap> descendants)
    : descendants_(std::move(descendants)) {
  for (const auto& r : rows) {
    // The first row of a node creates a zeroed entry. An issue and an expense of 40 on one node
    // give all 2, expenses 1 and amount 40.
    Own& o = own_[r.propertyId];
    ++o.all;
    if (r.expense) {
      ++o.expenses;
      o.amount += r.amount;
    }
  }
}

template <class F>
void CatalogueLogFigures::eachBelow(const std::string& id, F f) const {
  // Without a map or logs only the node's own figures count.
  if (!descendants_ || own_.empty()) return;
  auto it = descendants_->find(id);
  if (it == descendants_->end()) return;
  for (const auto& d : it->second) {
    // Entries without an id cannot carry logs.
    if (!d.propertyId) continue;
    if (auto o = own_.find(*d.propertyId); o != own_.end()) f(o->second);
  }
}

UnresolvedLogCounts CatalogueLogFigures::issuesAndExpenses(const std::string& id) const {
  UnresolvedLogCounts c;
  if (auto o = own_.find(id); o != own_.end()) c.ownCount = o->second.all;
  eachBelow(id, [&](const Own& o) { c.descendantCount += o.all; });
  return c;
}

UnresolvedLogCounts CatalogueLogFigures::expenses(const std::string& id) const {
  UnresolvedLogCounts c;
  if (auto o = own_.find(id); o != own_.end()) c.ownCount = o->second.expenses;
  eachBelow(id, [&](const Own& o) { c.descendantCount += o.expenses; });
  return c;
}

double CatalogueLogFigures::expenseAmount(const std::string& id) const {
  double total = 0;
  if (auto o = own_.find(id); o != own_.end()) total = o->second.amount;
  eachBelow(id, [&](const Own& o) { total += o.amount; });
  return total;
}

}  // namespace tenvora
