#pragma once
#include <QWidget>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "features/property/domain/PropertyModel.h"

namespace tenvora {

// What a level page receives from the catalogue page. The level lists with their cards build on it.
struct CatalogueLevelInputs {
  QString key;                          // "level-<n>-<parentId|null>"
  std::optional<std::string> parentId;  // none at the root
  const std::vector<PropertyModel>* allProperties = nullptr;
  std::set<std::string> accessibleIds;
  bool isLandlord = false;
  bool searchActive = false;
  bool unresolvedExpensesMode = false;
  std::function<void(const PropertyModel&)> onOpenNode;
  std::function<void(const PropertyModel&, bool allowed)> onDeleteNode;
  std::function<void()> onLeaveUnresolvedMode;
};

// A plain list of a level's children (name and type icon; a tap opens the node, delete is in its menu).
// An invited user sees only the granted nodes and the ancestors of granted ones.
class CatalogueLevelList : public QWidget {
  Q_OBJECT
 public:
  explicit CatalogueLevelList(CatalogueLevelInputs inputs, QWidget* parent = nullptr);
  const CatalogueLevelInputs& inputs() const { return in_; }
  // The nodes listed, in display order.
  const std::vector<PropertyModel>& nodes() const { return nodes_; }
  // Taps the node's row (tests).
  bool open(const std::string& name);

  static std::vector<PropertyModel> levelNodes(const CatalogueLevelInputs& in);

 private:
  CatalogueLevelInputs in_;
  std::vector<PropertyModel> nodes_;
};

}  // namespace tenvora
