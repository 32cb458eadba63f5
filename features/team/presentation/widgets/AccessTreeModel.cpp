/*
 * Keeps the properties in a flat vector of nodes that refer to each other by position, and serves
 * them to Qt as a one-column tree. The constructor links the nodes once and none is added or
 * removed later, so a position can serve as the internal id of a model index for the model's whole
 * life. A new grant set is compared with the stored one, and each changed id that has a node goes
 * through changeGrant, which updates that node and the counts on its ancestors. The processing ids
 * and the busy flag sit beside the nodes and only cause signals.
 */
#include "features/team/presentation/widgets/AccessTreeModel.h"
#include "features/property/domain/UnitOrdering.h"

#include <unordered_set>

namespace tenvora {

AccessTreeModel::AccessTreeModel(const std::vector<PropertyModel>& properties, QObject* parent)
    : QAbstractItemModel(parent) {
  // The id lookup must be complete before any parent is resolved, because a child may come before
  // its parent in the input. Of several properties with the same id the first one is kept.
  for (const auto& p : properties) {
    if (!p.propertyId || byId_.count(*p.propertyId)) continue;
    byId_.emplace(*p.propertyId, int(nodes_.size()));
    nodes_.push_back(Node{p, *p.propertyId});
  }
  // Siblings keep their input order: a node's row is the size of the list just before it is
  // appended, so the first child gets row 0.
  for (int n = 0; n < int(nodes_.size()); ++n) {
    Node& node = nodes_[std::size_t(n)];
    if (!node.property.parentId) {
      node.row = int(top_.size());
      top_.push_back(n);
      continue;
    }
    const auto it = byId_.find(*node.property.parentId);
    if (it == byId_.end() || it->second == n) continue;  // its parent is not loaded: not shown
    node.parent = it->second;
    node.row = int(nodes_[std::size_t(it->second)].children.size());
    nodes_[std::size_t(it->second)].children.push_back(n);
  }
}

const AccessTreeModel::Node* AccessTreeModel::nodeById(const std::string& id) const {
  const auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : &nodes_[std::size_t(it->second)];
}

QModelIndex AccessTreeModel::indexOf(const std::string& id) const {
  const auto it = byId_.find(id);
  return it == byId_.end() ? QModelIndex() : indexOfNode(it->second);
}

QModelIndex AccessTreeModel::indexOfNode(int n) const {
  return createIndex(nodes_[std::size_t(n)].row, 0, quintptr(n));
}

std::vector<std::string> AccessTreeModel::idsBelow(const std::string& id) const {
  std::vector<std::string> out;
  const auto it = byId_.find(id);
  if (it == byId_.end()) return out;
  // Lets each node out once, so the walk ends even if parent links form a ring.
  std::unordered_set<int> seen;
  // Children are pushed in reverse so that the first one is popped first. With children A and B,
  // and A1 below A, the result is A, A1, B.
  std::vector<int> stack(nodes_[std::size_t(it->second)].children.rbegin(), nodes_[std::size_t(it->second)].children.rend());
  while (!stack.empty()) {
    const int n = stack.back();
    stack.pop_back();
    if (!seen.insert(n).second) continue;
    out.push_back(nodes_[std::size_t(n)].id);
    const auto& c = nodes_[std::size_t(n)].children;
    stack.insert(stack.end(), c.rbegin(), c.rend());
  }
  return out;
}

void AccessTreeModel::changeGrant(int n, bool granted) {
  Node& node = nodes_[std::size_t(n)];
  // Without this return a repeated grant would add to the ancestors' counts a second time.
  if (node.granted == granted) return;
  node.granted = granted;
  const QModelIndex self = indexOfNode(n);
  Q_EMIT dataChanged(self, self);
  const int step = granted ? 1 : -1;
  for (int a = node.parent; a >= 0; a = nodes_[std::size_t(a)].parent) {
    Node& ancestor = nodes_[std::size_t(a)];
    // A second granted room takes its floor's count from 1 to 2 and sends no signal for the floor;
    // going from 1 to 0 does.
    const bool hadBelow = ancestor.grantedBelow > 0;
    ancestor.grantedBelow += step;
    // Only a change between none and some below redraws the ancestor (its partial box).
    if (hadBelow != (ancestor.grantedBelow > 0)) {
      const QModelIndex i = indexOfNode(a);
      Q_EMIT dataChanged(i, i);
    }
  }
}

void AccessTreeModel::setGranted(const std::set<std::string>* granted) {
  // A merge of the old and the new set: only the ids that changed are touched, never the whole tree.
  static const std::set<std::string> none;
  const std::set<std::string>& next = granted ? *granted : none;
  std::vector<std::pair<std::string, bool>> changes;
  auto a = granted_.begin();
  auto b = next.begin();
  // Both sets are sorted alike, so one pass finds the differences: old {a, c} and new {b, c} give
  // a off, b on, and c is skipped.
  while (a != granted_.end() || b != next.end()) {
    if (b == next.end() || (a != granted_.end() && *a < *b)) changes.emplace_back(*a++, false);
    else if (a == granted_.end() || *b < *a) changes.emplace_back(*b++, true);
    else ++a, ++b;
  }
  // The changes hold copies of the ids, because this assignment ends the iterators into the old
  // set. Ids without a node are stored too, so the next comparison starts from the full set.
  granted_ = next;
  for (const auto& [id, on] : changes)
    if (const auto it = byId_.find(id); it != byId_.end()) changeGrant(it->second, on);
}

void AccessTreeModel::setProcessing(const std::set<std::string>& ids) {
  std::vector<std::string> changed;
  for (const auto& id : processing_)
    if (!ids.count(id)) changed.push_back(id);
  for (const auto& id : ids)
    if (!processing_.count(id)) changed.push_back(id);
  // Stored before the signals, so that a listener asking isProcessing gets the new answer.
  processing_ = ids;
  for (const auto& id : changed)
    if (auto i = indexOf(id); i.isValid()) Q_EMIT dataChanged(i, i);
}

void AccessTreeModel::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  Q_EMIT layoutChanged();
}

QModelIndex AccessTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return {};
  // The parent's internal id is its position in nodes_; an invalid parent stands for the top
  // level.
  const std::vector<int>& list = parent.isValid() ? nodes_[std::size_t(parent.internalId())].children : top_;
  if (row >= int(list.size())) return {};
  return createIndex(row, 0, quintptr(list[std::size_t(row)]));
}

QModelIndex AccessTreeModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return {};
  const int p = nodes_[std::size_t(child.internalId())].parent;
  return p < 0 ? QModelIndex() : indexOfNode(p);
}

int AccessTreeModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return int(top_.size());
  return int(nodes_[std::size_t(parent.internalId())].children.size());
}

QVariant AccessTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole) return shownNodeName(node(index).property.propertyType, node(index).property.propertyName);
  return {};
}

}  // namespace tenvora
