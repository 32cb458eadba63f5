#pragma once
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "features/details/presentation/details/OwnersCard.h"
#include "features/details/presentation/logs/LogEnvironment.h"

namespace tenvora {

class CraftedButton;
class PropertyLogBloc;
class PropertyLogSection;
class SlidingSegmentedControl;
class SwipePageView;

// The lower half of a stored node's page: expenses, issues and, for a root, owners. Each log page makes a
// holder of its own when first built and closes it when it goes.
class DetailsLowerTabs : public QWidget {
  Q_OBJECT
 public:
  struct Inputs {
    std::string propertyId;
    std::string userId;
    bool isRoot = false;
    int selected = 0;
    std::function<void(int)> onSelected;  // the page keeps the choice across rebuilds
    std::function<std::shared_ptr<PropertyLogBloc>()> makeLogBloc;
    LogEnvironment env;
    std::vector<PropertyOwner> owners;
    bool addOwnerEnabled = true;
    OwnersCard::Actions ownerActions;
  };
  explicit DetailsLowerTabs(Inputs inputs, QWidget* parent = nullptr);

  static constexpr int kPageHeight = 600;
  static constexpr int kAnimationMs = 300;

  int pageCount() const { return in_.isRoot ? 3 : 2; }
  int selected() const { return in_.selected; }
  void select(int index);
  // Texts anew after a language change.
  void retranslate();
  void setOwners(std::vector<PropertyOwner> owners, bool addEnabled);
  PropertyLogSection* logSection(int index) const;
  OwnersCard* ownersCard() const { return owners_; }
  SwipePageView* pager() const { return pager_; }
  SlidingSegmentedControl* segments() const { return segments_; }

 private:
  void ensurePage(int index);
  Inputs in_;
  std::array<CraftedButton*, 3> buttons_{};
  SlidingSegmentedControl* segments_ = nullptr;
  SwipePageView* pager_ = nullptr;
  OwnersCard* owners_ = nullptr;
};

}  // namespace tenvora
