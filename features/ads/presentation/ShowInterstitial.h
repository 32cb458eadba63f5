#pragma once
#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>

namespace tenvora {

class InterstitialAdManager;

// The one entry the create flows await after their action: the paced full-screen ad, or nothing
// when none is due or no manager is installed. Never fails.
QCoro::Task<> showInterstitialAd(QWidget* context);

// The same for flows that take a callback: `done` runs when the ad is over (at once when none).
void showInterstitialThen(QWidget* context, std::function<void()> done);

// The application's manager (start-up installs it; null removes it). Not kept alive by the slot:
// the caller owns it.
void installInterstitialAdManager(std::shared_ptr<InterstitialAdManager> manager);
std::shared_ptr<InterstitialAdManager> interstitialAdManager();

}  // namespace tenvora
