#pragma once
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/models/PropertyOwner.h"
#include "core/ui/appbar/BreadcrumbChip.h"
#include "features/property/domain/HierarchyWalks.h"
#include "features/property/domain/PropertyModel.h"

namespace tenvora {

// One accepted property list with its id and children index, made once per list: every walk of the page
// (ancestors, owners, address, room counts through roomCountsOf on the index, suggestions) reads it while the
// page rebuilds on each keystroke.
class LoadedProperties {
 public:
  LoadedProperties() : index_(nodes_) {}
  explicit LoadedProperties(std::vector<PropertyModel> nodes);
  LoadedProperties(const LoadedProperties&) = delete;
  LoadedProperties& operator=(const LoadedProperties&) = delete;

  const std::vector<PropertyModel>& nodes() const { return nodes_; }
  const PropertyIndex& index() const { return index_; }
  bool empty() const { return nodes_.empty(); }

 private:
  std::vector<PropertyModel> nodes_;
  PropertyIndex index_;
};

// The node and its ancestors, root first, the node itself last; empty without a node or a loaded list. A
// missing parent ends the chain at the highest node found.
std::vector<PropertyModel> ancestorsOfNode(const std::optional<PropertyModel>& node, const LoadedProperties& loaded);
// The nodes from the root down to `id` (the node last); empty for an unknown id.
std::vector<PropertyModel> ancestorsOf(const std::string& id, const LoadedProperties& loaded);
// The node's own owners, else those of its nearest ancestor that has some, else none.
std::vector<PropertyOwner> effectiveOwners(const std::optional<PropertyModel>& node,
                                           const std::vector<PropertyModel>& chain);
// The root's stored address when it has one, else the typed text.
QString effectiveAddress(const std::optional<PropertyModel>& node, const std::vector<PropertyModel>& chain,
                         bool listLoaded, const QString& addressText);
// The catalogue trail that ends at the node's level: home, then each ancestor but rooms.
std::vector<Breadcrumb> trailTo(const std::string& id, const LoadedProperties& loaded, const QString& homeLabel);

}  // namespace tenvora
