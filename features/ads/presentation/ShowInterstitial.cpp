#include "features/ads/presentation/ShowInterstitial.h"

#include "features/ads/presentation/InterstitialAdManager.h"

namespace tenvora {
namespace {
// The service registry owns the manager; the slot only watches it, so a manager (and the backend
// client and requests it holds) never outlives the services it was made from.
std::weak_ptr<InterstitialAdManager>& installedManager() {
  static std::weak_ptr<InterstitialAdManager> manager;
  return manager;
}
}  // namespace

void installInterstitialAdManager(std::shared_ptr<InterstitialAdManager> manager) {
  installedManager() = std::move(manager);
}

std::shared_ptr<InterstitialAdManager> interstitialAdManager() { return installedManager().lock(); }

QCoro::Task<> showInterstitialAd(QWidget* context) {
  // Held for the whole show, so a replaced manager stays alive until its dialog is over.
  const auto manager = installedManager().lock();
  if (manager) co_await manager->showInterstitial(context);
}

void showInterstitialThen(QWidget* context, std::function<void()> done) {
  [](QWidget* c, std::function<void()> then) -> QCoro::Task<> {
    co_await showInterstitialAd(c);
    if (then) then();
  }(context, std::move(done));
}

}  // namespace tenvora
