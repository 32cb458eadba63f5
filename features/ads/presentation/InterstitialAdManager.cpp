/*
 * Chooses an ad by weight, keeps shows apart in time and runs one ad dialog at a time.
 * Construction starts a detached load of the ad list followed by a preload, while each show makes
 * its own pick, stamps the time, opens the dialog and preloads again afterwards. Two single-shot
 * timers act from outside that path: one repeats a failed network load, the other closes a dialog
 * left open too long. Coroutines here hold a QPointer to the manager and check it after waiting,
 * before touching members.
 */
#include "features/ads/presentation/InterstitialAdManager.h"

#include <QPointer>

#include "core/foundation/AppLog.h"
#include "core/ui/routes/ModalRoute.h"
#include "features/ads/presentation/InterstitialAdOverlay.h"

namespace tenvora {

InterstitialAdManager::InterstitialAdManager(std::shared_ptr<AdDataSource> source, std::shared_ptr<Clock> clock,
                                             std::function<double()> random, std::shared_ptr<AdNetwork> network)
    : source_(std::move(source)), clock_(std::move(clock)), random_(std::move(random)), network_(std::move(network)) {
  retry_.setSingleShot(true);
  timeout_.setSingleShot(true);
  timeout_.setInterval(std::chrono::duration_cast<std::chrono::milliseconds>(kInterstitialTimeout));
  connect(&retry_, &QTimer::timeout, this, [this] { (void)preloadSdkAd(); });
  connect(&timeout_, &QTimer::timeout, this, [this] {
    // Only the ad's own dialog closes; the caller's pages stay as they are.
    if (dialog_) dialog_->closeWith({});
  });
  // The pointer goes in as a parameter because parameters are copied into the coroutine frame,
  // while captures would die with the temporary lambda at the first suspension.
  QPointer<InterstitialAdManager> self(this);
  [](QPointer<InterstitialAdManager> m) -> QCoro::Task<> {
    if (!m) co_return;
    co_await m->loadAds();
    if (m) co_await m->preloadSdkAd();
  }(self);
}

QCoro::Task<> InterstitialAdManager::loadAds() {
  // A call during a running load returns at once without waiting for it, so its caller may still
  // see the old list.
  if (isLoading_) co_return;
  isLoading_ = true;
  ++loadsStarted_;
  QPointer<InterstitialAdManager> self(this);
  auto loaded = co_await source_->getInterstitialAds();
  if (!self) co_return;
  ads_ = std::move(loaded);
  isLoading_ = false;
}

bool InterstitialAdManager::hasAdNetwork() const { return network_ && network_->available(); }

std::optional<Ad> InterstitialAdManager::pickWeighted() const {
  if (ads_.empty()) return std::nullopt;
  std::vector<const Ad*> pool;
  const bool network = hasAdNetwork();
  for (const Ad& ad : ads_) {
    if (ad.type == AdType::admobSdk && !network) continue;  // nothing here could ever load it
    // An ad enters the pool once per unit of weight: weights 3 and 1 give four entries, so r = 0.5
    // hits index 2 (first ad) and r = 0.8 hits index 3 (second ad).
    for (std::int64_t i = 0; i < ad.drawWeight(); ++i) pool.push_back(&ad);
  }
  if (pool.empty()) return std::nullopt;
  const double r = random_ ? random_() : 0.0;
  // The clamps keep the index inside the pool even if the source returns 1.0 or a negative number.
  const size_t index = std::min(pool.size() - 1, size_t(std::max(0.0, r) * double(pool.size())));
  return *pool[index];
}

bool InterstitialAdManager::canShow() const {
  if (!lastShownAt_) return true;
  return clock_->nowUtc().difference(*lastShownAt_) >= std::chrono::microseconds(kInterstitialPacing);
}

QCoro::Task<> InterstitialAdManager::preloadSdkAd() {
  if (preloadedFor_ || isShowing_ || loadAttempts_ >= kMaxNetworkLoadAttempts) co_return;
  const auto picked = pickWeighted();
  if (!picked || picked->type != AdType::admobSdk || !picked->adUnitId) co_return;
  // Set before the wait so that a second call during the load stops at the guard above; a failure
  // clears it again.
  preloadedFor_ = picked;
  QPointer<InterstitialAdManager> self(this);
  const std::string unit = *picked->adUnitId;
  const auto loaded = co_await network_->loadInterstitial(unit);
  if (!self) co_return;
  if (loaded.ok()) {
    loadAttempts_ = 0;
    co_return;
  }
  preloadedFor_.reset();
  ++loadAttempts_;
  consoleLine("InterstitialAdManager: network load failed: " + loaded.failure().message);
  // The wait grows with each failure in a row: 30 seconds after the first, 60 after the second.
  retry_.setInterval(std::chrono::seconds(std::min(loadAttempts_ * 30, 300)));
  retry_.start();
}

QCoro::Task<> InterstitialAdManager::showInterstitial(QWidget* context) {
  if (isShowing_ || !canShow()) co_return;
  const auto picked = pickWeighted();
  if (!picked) co_return;
  // Flag and time are set before anything is awaited, so an overlapping call is turned away and
  // the pacing counts from the opening of the ad, not its end.
  isShowing_ = true;
  lastShownAt_ = clock_->nowUtc();
  ++shownCount_;
  QPointer<InterstitialAdManager> self(this);
  // Every 5th show refreshes the list for later shows; this one goes on with the ad already picked.
  if (shownCount_ % 5 == 0) {
    [](QPointer<InterstitialAdManager> m) -> QCoro::Task<> {
      if (m) co_await m->loadAds();
    }(self);
  }
  co_await showAdDialog(context, *picked);
  if (!self) co_return;
  // Must come before the preload, which returns at once while a show is marked as running.
  isShowing_ = false;
  co_await preloadSdkAd();
}

QCoro::Task<> InterstitialAdManager::showAdDialog(QWidget* context, Ad ad) {
  QWidget* window = context ? context->window() : nullptr;
  if (!window) co_return;
  auto* overlay = new InterstitialAdOverlay(ad, kInterstitialCountdown, {});
  auto* route = new ModalRoute(window, overlay,
                               {.placement = ModalRoute::Placement::centre,
                                .dismissible = false,
                                .closesOnEscape = false,  // the ad's own close answers Escape once enabled
                                .barrierColor = QColor(0, 0, 0, 0xDD)});
  QPointer<ModalRoute> guard(route);
  overlay->setOnClose([guard] {
    if (guard) guard->closeWith({});
  });
  dialog_ = route;
  // Started with the dialog and stopped when it ends, so a late time-out cannot hit the next ad.
  timeout_.start();
  QPointer<InterstitialAdManager> self(this);
  auto shown = runRoute(route);
  overlay->setFocus(Qt::OtherFocusReason);  // Escape reaches the ad's own close
  co_await std::move(shown);
  if (!self) co_return;
  timeout_.stop();
  dialog_ = nullptr;
}

}  // namespace tenvora
