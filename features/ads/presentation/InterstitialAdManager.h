#pragma once
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/foundation/Clock.h"
#include "features/ads/data/AdDataSource.h"
#include "features/ads/data/AdNetwork.h"
#include "core/ui/routes/ModalRoute.h"

namespace tenvora {

class ModalRoute;

inline constexpr std::chrono::seconds kInterstitialPacing{30};
inline constexpr std::chrono::seconds kInterstitialTimeout{10};
inline constexpr int kMaxNetworkLoadAttempts = 3;

// The full-screen ads after chosen create actions: at most one every 30 seconds, picked by
// weight. Without an ad network its ads are left out of the pick; the own ones show in InterstitialAdOverlay.
class InterstitialAdManager : public QObject {
  Q_OBJECT
 public:
  // `random` gives numbers in [0, 1).
  InterstitialAdManager(std::shared_ptr<AdDataSource> source, std::shared_ptr<Clock> clock,
                        std::function<double()> random, std::shared_ptr<AdNetwork> network);
  // Whether this platform has an ad network at all (the banner leaves its ads out without one).
  bool hasAdNetwork() const;

  // Returns when the ad is over or when none is shown; never fails.
  QCoro::Task<> showInterstitial(QWidget* context);

  QCoro::Task<> loadAds();
  std::optional<Ad> pickWeighted() const;
  bool canShow() const;
  QCoro::Task<> preloadSdkAd();

  const std::vector<Ad>& ads() const { return ads_; }
  bool isShowing() const { return isShowing_; }
  bool isLoading() const { return isLoading_; }
  int shownCount() const { return shownCount_; }
  int loadAttempts() const { return loadAttempts_; }
  int loadsStarted() const { return loadsStarted_; }
  // The pending retry of a failed network load and the open dialog's time-out (tests fire them).
  QTimer& retryTimer() { return retry_; }
  QTimer& timeoutTimer() { return timeout_; }
  ModalRoute* openDialog() const { return dialog_; }

 private:
  QCoro::Task<> showAdDialog(QWidget* context, Ad ad);

  std::shared_ptr<AdDataSource> source_;
  std::shared_ptr<Clock> clock_;
  std::function<double()> random_;
  std::shared_ptr<AdNetwork> network_;
  std::vector<Ad> ads_;
  bool isShowing_ = false;
  bool isLoading_ = false;
  std::optional<Ad> preloadedFor_;
  std::optional<DateTime> lastShownAt_;
  int loadAttempts_ = 0;
  int shownCount_ = 0;
  int loadsStarted_ = 0;
  QTimer retry_;
  QTimer timeout_;
  QPointer<ModalRoute> dialog_;
};

}  // namespace tenvora
