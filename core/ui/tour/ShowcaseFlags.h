#pragma once
#include <QCoroTask>

#include <memory>
#include <string>

namespace tenvora {

class Preferences;

// Whether each guided tour has been shown on this installation; a tour runs at most once.
class ShowcaseFlags {
 public:
  static constexpr const char* kMainBottomNav = "main_bottom_nav_showcase_displayed";
  static constexpr const char* kLeaseDetails = "lease_details_showcase_displayed";
  static constexpr const char* kLedger = "ledger_showcase_displayed";
  static constexpr const char* kCatalogue = "catalogue_showcase_displayed";
  static constexpr const char* kCreateLease = "create_lease_showcase_displayed";

  // The shared preferences, already loaded; the flags are served from them.
  explicit ShowcaseFlags(std::shared_ptr<Preferences> preferences);

  // True unless the tour's key is stored as true.
  QCoro::Task<bool> shouldShow(std::string key) const;
  QCoro::Task<> markShown(std::string key);

  QCoro::Task<bool> shouldShowMainBottomNav() const { return shouldShow(kMainBottomNav); }
  QCoro::Task<> markMainBottomNavShown() { return markShown(kMainBottomNav); }
  QCoro::Task<bool> shouldShowLeaseDetails() const { return shouldShow(kLeaseDetails); }
  QCoro::Task<> markLeaseDetailsShown() { return markShown(kLeaseDetails); }
  QCoro::Task<bool> shouldShowLedger() const { return shouldShow(kLedger); }
  QCoro::Task<> markLedgerShown() { return markShown(kLedger); }
  QCoro::Task<bool> shouldShowCatalogue() const { return shouldShow(kCatalogue); }
  QCoro::Task<> markCatalogueShown() { return markShown(kCatalogue); }
  QCoro::Task<> markCreateLeaseShown() { return markShown(kCreateLease); }

 private:
  std::shared_ptr<Preferences> preferences_;
};

}  // namespace tenvora

#include <functional>

class QWidget;

namespace tenvora {

// After the screen's first frame: asks the flag and, when the tour is due and the screen is still
// shown, starts it (when given) and marks it shown. Leaving first runs nothing and stores nothing.
void runTourOnceAfterFirstFrame(QWidget* screen, std::shared_ptr<ShowcaseFlags> flags, std::string key,
                                std::function<void()> startTour);

}  // namespace tenvora
