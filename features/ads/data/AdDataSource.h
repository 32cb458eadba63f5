#pragma once
#include <QCoroTask>

#include <memory>
#include <string>
#include <vector>

#include "core/foundation/Clock.h"
#include "features/ads/domain/Ad.h"

namespace tenvora {

class BackendClient;
class Preferences;

inline constexpr std::int64_t kAdCacheMillis = 5000;

// The active ads of one format from the "ads" table, cached for 5 seconds in the preferences
// ("cached_ads_<format>" and its "_timestamp"), keeping those meant for this platform. Every
// failure ends in an empty list and one console line.
class AdDataSource {
 public:
  AdDataSource(std::shared_ptr<BackendClient> backend, std::shared_ptr<Preferences> preferences,
               std::shared_ptr<Clock> clock = systemClock());

  QCoro::Task<std::vector<Ad>> fetchAds(std::string format);
  std::vector<Ad> readCache(const std::string& format);
  void writeCache(const std::string& format, const std::vector<Ad>& ads);
  QCoro::Task<std::vector<Ad>> getBannerAds();
  QCoro::Task<std::vector<Ad>> getInterstitialAds();
  std::vector<Ad> filterForPlatform(const std::vector<Ad>& ads);

  static std::string cacheKey(const std::string& format) { return "cached_ads_" + format; }

 private:
  QCoro::Task<std::vector<Ad>> adsOf(std::string format, std::string word);

  std::shared_ptr<BackendClient> backend_;
  std::shared_ptr<Preferences> preferences_;
  std::shared_ptr<Clock> clock_;
  // Expires when the source goes: a fetch answered after that (its client still delivering) stores nothing.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tenvora
