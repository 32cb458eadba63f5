#pragma once
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "features/ads/data/AdDataSource.h"

class QStackedLayout;

namespace tenvora {

inline constexpr std::chrono::seconds kCustomRotation{15};
inline constexpr std::chrono::seconds kMixedRotation{30};
inline constexpr std::chrono::seconds kAdReEnable{120};
inline constexpr int kBannerHeight = 50;

// The home shell's banner strip (50 high): loads the banner ads once, rotates among them by
// weight, and takes a failing ad out of rotation for 120 seconds (each failed ad on its own timer).
class BannerAdSlot : public QWidget {
  Q_OBJECT
 public:
  // `random` gives numbers in [0, 1). Without an ad network its ads are left out before the pick, so
  // the own ads show; with nothing to show the slot takes no height.
  BannerAdSlot(std::shared_ptr<AdDataSource> source, std::function<double()> random, bool hasAdNetwork = false,
               QWidget* parent = nullptr);

  QCoro::Task<> loadAds();
  void pickNext();
  void onAdFailed(const Ad& ad);

  bool isLoading() const { return isLoading_; }
  const std::optional<Ad>& currentAd() const { return currentAd_; }
  const std::vector<Ad>& sdkAds() const { return sdkAds_; }
  const std::vector<Ad>& customAds() const { return customAds_; }
  const std::set<std::int64_t>& disabledIds() const { return disabledIds_; }
  QTimer& rotationTimer() { return rotation_; }
  // The pending re-enable of a failed ad (none when it is not disabled).
  QTimer* reEnableTimer(std::int64_t id);
  QWidget* adView() const { return view_; }

  static Ad expandTextItems(const Ad& ad);
  static std::optional<std::vector<AdTextItem>> parseLegacyTextItems(const std::string& snippet);

 private:
  void setCurrent(std::optional<Ad> ad);
  QWidget* buildAdView(const Ad& ad);
  void startRotation();

  std::shared_ptr<AdDataSource> source_;
  std::function<double()> random_;
  bool hasAdNetwork_;
  std::vector<Ad> sdkAds_, customAds_;
  bool isLoading_ = true;
  std::optional<Ad> currentAd_;
  std::set<std::int64_t> disabledIds_;
  QTimer rotation_;
  std::map<std::int64_t, std::unique_ptr<QTimer>> reEnable_;
  QStackedLayout* stack_ = nullptr;
  QWidget* loadingView_ = nullptr;
  QPointer<QWidget> view_;
};

}  // namespace tenvora
