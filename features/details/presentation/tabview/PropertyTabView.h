#pragma once
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/foundation/Broadcast.h"
#include "features/details/presentation/tabview/TabPageBuilders.h"
#include "features/details/presentation/tabview/TabViewArgs.h"

class QScrollArea;
class QVariantAnimation;

namespace tenvora {

class CraftedButton;
class Navigator;
class SlidingSegmentedControl;
class SwipePageView;

// Tab 0, the unit's own page.
struct AssetPageInputs {
  std::string propertyId;
  PropertyType propertyType = PropertyType::site;
  std::string parentId;
  RequestTab onRequestTab;  // after a create: (1, {new id, its type})
};
using AssetPageBuilder = std::function<QWidget*(const AssetPageInputs&, TabPageHolders&)>;

struct PropertyTabViewDeps {
  AssetPageBuilder asset;
  TabPageBuilders pages;
  // The banner slot below the pages (48 high); unset: an empty slot.
  std::function<QWidget*()> banner;
  // For the back button; unset: the application's navigator.
  Navigator* navigator = nullptr;
};

// One unit seen through four tabs: asset, tenant, lease and ledger. Pages are built when first shown and
// kept; a tab request that brings a new unit rebuilds the built pages of the other tabs from the new copies.
class PropertyTabView : public QWidget {
  Q_OBJECT
 public:
  PropertyTabView(TabViewArgs args, PropertyTabViewDeps deps, QWidget* parent = nullptr);
  ~PropertyTabView() override;

  static constexpr int kHeaderHeight = 64;
  static constexpr int kBannerHeight = 48;
  static constexpr int kTabAnimationMs = 300;

  int currentTab() const { return currentTab_; }
  const std::string& propertyId() const { return propertyId_; }
  PropertyType propertyType() const { return propertyType_; }
  const std::string& parentId() const { return parentId_; }
  const TabViewArgs& args() const { return args_; }

  void selectTab(int index);
  // Shows tab `index` after the current frame, adopting the unit when both id and type are given.
  void requestTab(int index, TabRequest request);
  // A RequestTab for pages: holds the view weakly, so a call after the view closed does nothing.
  RequestTab requester();

  QWidget* pageAt(int index) const;
  CraftedButton* tabButton(int index) const { return buttons_[size_t(index)]; }
  SlidingSegmentedControl* segments() const { return segments_; }
  SwipePageView* pager() const { return pager_; }
  QScrollArea* strip() const { return strip_; }
  QVariantAnimation* stripMotion() const { return stripMotion_; }
  CraftedButton* backButton() const { return back_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void buildHeader(QWidget* header);
  void ensurePage(int index);
  QWidget* buildPage(int index);
  void rebuildPages();
  void onPagerMoved(double position);
  void scrollTabButtonIntoView(int index);
  Navigator* navigator() const;
  void placeBack();

  TabViewArgs args_;
  PropertyTabViewDeps deps_;
  std::string propertyId_;
  PropertyType propertyType_ = PropertyType::site;
  std::string parentId_;
  int currentTab_ = 0;
  std::array<std::unique_ptr<TabPageHolders>, kUnitTabCount> holders_;
  std::unique_ptr<TabPageHolders> unitHolders_ = std::make_unique<TabPageHolders>();
  std::array<CraftedButton*, kUnitTabCount> buttons_{};
  QWidget* header_ = nullptr;
  QScrollArea* strip_ = nullptr;
  SlidingSegmentedControl* segments_ = nullptr;
  CraftedButton* back_ = nullptr;
  SwipePageView* pager_ = nullptr;
  QVariantAnimation* stripMotion_ = nullptr;
  bool firstShown_ = false;
  Subscription language_;
};

}  // namespace tenvora
