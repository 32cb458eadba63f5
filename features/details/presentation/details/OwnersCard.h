/*
 * Keeps a list of owners and draws itself from it; taps go out through callbacks, so the list
 * changes only when the caller passes in a new one.
 */
#pragma once
#include <QWidget>

#include <functional>
#include <vector>

#include "core/data/models/PropertyOwner.h"

namespace tenvora {

class CraftedButton;

// The owners of a root node: the add button and the expandable list of owner rows.
class OwnersCard : public QWidget {
  Q_OBJECT
 public:
  struct Actions {
    std::function<void()> add;
    std::function<void(const PropertyOwner&)> edit;
    std::function<void(const PropertyOwner&)> remove;
  };
  OwnersCard(std::vector<PropertyOwner> owners, bool addEnabled, Actions actions, QWidget* parent = nullptr);

  void setOwners(std::vector<PropertyOwner> owners);
  void setAddEnabled(bool enabled);
  void retranslate() { rebuild(); }
  CraftedButton* addButton() const { return add_; }
  const std::vector<PropertyOwner>& owners() const { return owners_; }

 private:
  void rebuild();
  QWidget* ownerRow(const PropertyOwner& owner);

  std::vector<PropertyOwner> owners_;
  bool addEnabled_;
  Actions actions_;
  QWidget* content_ = nullptr;
  // Lives inside content_ and is replaced by each rebuild, so a pointer from addButton() must not
  // be kept across setOwners or retranslate.
  CraftedButton* add_ = nullptr;
};

}  // namespace tenvora
