#pragma once
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/home/HomeTabs.h"
#include "app/home/TabController.h"
#include "core/calendar/format/WidthClasses.h"
#include "core/foundation/Broadcast.h"
#include "core/ui/navigation/AppRouteObserver.h"
#include "core/ui/navigation/Navigator.h"
#include "core/ui/navigation/PageRegistry.h"

namespace tenvora {

class CraftedButton;
class HomeBottomBar;
class NavigationRailPanel;
class ShowcaseFlags;

// The signed-in user's home: dashboard, properties, reminders and settings. Below 600 wide a
// floating bar over the pages (with the add button on the properties tab), from 600 a side rail
// beside them. Pages come from the page registry; a tab nobody registered shows its title only.
class HomeShell : public QWidget, public RouteAware {
 public:
  struct Deps {
    PageRegistry* pages = nullptr;
    std::shared_ptr<ShowcaseFlags> showcase;
    // The interim account panel on the settings tab (until a settings page is registered).
    std::function<QString()> userName;
    std::function<QString()> userEmail;
    std::function<void()> logout;
    Navigator* navigator = nullptr;  // for "/tabview"; default: the application's
  };

  HomeShell(int initialTabIndex, ExtraMap screenParams, Deps deps, QWidget* parent = nullptr);
  ~HomeShell() override;

  // The one entry for a tap on a bar or rail item (a page position).
  void selectPage(int position);
  void refreshDashboardData();
  void openAddPropertySheet();

  // The page position shown: the controller's index (narrow) or selectedPage (wide).
  int currentPage() const;
  bool narrow() const { return width() < kMediumScreenMinWidth; }
  bool propertiesCurrent() const { return currentPage() == kPropertiesPosition; }
  int selectedPage() const { return selectedPage_; }
  int previousPage() const { return previousPage_; }
  bool modalOpen() const { return modalOpen_; }
  TabController& controller() { return controller_; }
  QWidget* page(int position) const { return pages_[size_t(position)]; }
  HomeBottomBar* bar() const { return bar_; }
  NavigationRailPanel* rail() const { return rail_; }
  CraftedButton* addButton() const { return addButton_; }
  CraftedButton* wideAddButton() const { return wideAdd_; }
  bool addButtonShown() const { return addShown_; }
  QWidget* bannerCard() const { return banner_; }
  // The narrow layout's slide between two pages; the page it leaves, or -1 when none plays.
  QVariantAnimation* tabSlide() { return &tabSlide_; }
  int slidingFrom() const { return tabSlide_.state() == QAbstractAnimation::Running ? slideFrom_ : -1; }
  // Ends a running slide at once.
  void settleTabSlide();
  QColor addColor() const;
  // The wide button's text key and child type; none when no button is shown.
  std::optional<PropertyType> wideButtonChildType(bool& shown) const;

  // Route notices (the router's observer calls them).
  void didPushNext() override;
  void didPopNext() override;

 protected:
  void showEvent(QShowEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildPage(int position, const ExtraMap& screenParams);
  void onControllerChanged(int index);
  void attach();
  void afterFirstFrame();
  void relayout();
  // The banner strip's height: none while its slot has nothing to show.
  int bannerHeight() const;
  void updateBar();
  void updateAddButton();
  void setAddShown(bool shown);
  void startTabSlide(int from);
  void placeSlidingPages();

  Deps deps_;
  TabController controller_;
  int controllerListener_ = 0;
  int selectedPage_;
  int previousPage_;
  bool modalOpen_ = false;
  bool attached_ = false;
  bool firstFrameDone_ = false;
  std::array<QWidget*, 5> pages_{};
  QWidget* pageArea_ = nullptr;
  HomeBottomBar* bar_ = nullptr;
  NavigationRailPanel* rail_ = nullptr;
  QWidget* banner_ = nullptr;
  QPointer<QWidget> bannerSlot_;
  CraftedButton* addButton_ = nullptr;
  CraftedButton* wideAdd_ = nullptr;
  QGraphicsOpacityEffect* addOpacity_ = nullptr;
  QVariantAnimation addFade_, addScale_;
  bool addShown_ = false;
  QVariantAnimation tabSlide_;
  int slideFrom_ = -1;
  int shownPage_ = -1;  // the page the last layout showed
  Subscription modalSubscription_;
  Subscription propertiesSubscription_;
  Subscription trailSubscription_;
  Subscription creationSubscription_;
};

}  // namespace tenvora
