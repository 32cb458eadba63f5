#pragma once
#include <QAbstractItemModel>

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "features/property/domain/PropertyModel.h"

namespace tenvora {

// The portfolio as a tree (site, building, floor, room) with each node's grant. Partial boxes come from a
// kept count of granted nodes below each node, so a change touches only its row and its ancestors.
class AccessTreeModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  struct Node {
    PropertyModel property{};
    std::string id{};
    int parent = -1;  // -1: top level
    int row = 0;      // position among the parent's children
    std::vector<int> children{};
    int grantedBelow = 0;  // granted nodes anywhere below
    bool granted = false;
  };

  explicit AccessTreeModel(const std::vector<PropertyModel>& properties, QObject* parent = nullptr);

  // Takes the granted set; none means no set is loaded (every box unchecked).
  void setGranted(const std::set<std::string>* granted);
  void setProcessing(const std::set<std::string>& ids);
  void setBusy(bool busy);

  bool empty() const { return top_.empty(); }
  bool busy() const { return busy_; }
  const Node& node(const QModelIndex& index) const { return nodes_[std::size_t(index.internalId())]; }
  const Node* nodeById(const std::string& id) const;
  QModelIndex indexOf(const std::string& id) const;
  bool isProcessing(const std::string& id) const { return processing_.count(id) > 0; }
  // The ids below a node, depth first (children in order, each followed by its own).
  std::vector<std::string> idsBelow(const std::string& id) const;
  int nodeCount() const { return int(nodes_.size()); }

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& = {}) const override { return 1; }
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  QModelIndex indexOfNode(int n) const;
  void changeGrant(int n, bool granted);

  std::vector<Node> nodes_;
  std::vector<int> top_;
  std::unordered_map<std::string, int> byId_;
  std::set<std::string> granted_;
  std::set<std::string> processing_;
  bool busy_ = true;
};

}  // namespace tenvora
