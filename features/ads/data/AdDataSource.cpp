/*
 * Turns an ad format into the list of ads for this platform. adsOf asks readCache first; on an
 * empty answer it awaits fetchAds and passes the rows to writeCache, and a non-empty list from
 * either path ends in filterForPlatform. The cache therefore holds the list before filtering. An
 * empty list can mean a miss, a failure or simply no ads, and callers can't tell these apart by
 * the result.
 */
#include "features/ads/data/AdDataSource.h"

#include "core/backend/BackendClient.h"
#include "core/foundation/AppLog.h"
#include "core/platform/PlatformName.h"
#include "core/platform/Preferences.h"

namespace tenvora {

AdDataSource::AdDataSource(std::shared_ptr<BackendClient> backend, std::shared_ptr<Preferences> preferences,
                           std::shared_ptr<Clock> clock)
    : backend_(std::move(backend)), preferences_(std::move(preferences)), clock_(std::move(clock)) {}

// The format is taken by value because the coroutine still needs it after the query suspends. Rows
// are accepted all or none: a single row that Ad::fromJson rejects discards the ones already read
// and yields an empty list.
QCoro::Task<std::vector<Ad>> AdDataSource::fetchAds(std::string format) {
  auto fail = [&](const std::string& error) {
    consoleLine("AdDataSource Fetch Error: Failed to fetch " + format + " ads: " + error);
    return std::vector<Ad>{};
  };
  if (!backend_) co_return fail("no backend client");
  RestQuery query("ads");
  query.select("*").eq("is_active", true).eq("ad_format", format);
  auto rows = co_await backend_->rest().select(std::move(query));
  if (!rows.ok()) co_return fail(rows.error().toString());
  if (!rows.value().is_array()) co_return fail("the answer is not a list");
  std::vector<Ad> ads;
  for (const Json& row : rows.value()) {
    auto ad = Ad::fromJson(row);
    if (!ad.ok()) co_return fail(ad.failure().message);
    ads.push_back(ad.value());
  }
  co_return ads;
}

std::vector<Ad> AdDataSource::readCache(const std::string& format) {
  try {
    const auto text = preferences_->getString(cacheKey(format));
    const auto stamp = preferences_->value(cacheKey(format) + "_timestamp");
    // A missing or non-integer stamp counts as 0, which makes the entry long expired. With a stamp
    // of 10000 the list is served while now is at most 14999 and refused from 15000 on.
    const std::int64_t at = stamp && stamp->is_number_integer() ? stamp->get<std::int64_t>() : 0;
    const std::int64_t now = clock_->nowUtc().microsecondsSinceEpoch() / 1000;
    if (!text || now >= at + kAdCacheMillis) return {};
    const Json list = Json::parse(*text);
    // Thrown to reach the handler below, so a damaged entry ends as a miss and adsOf fetches
    // again.
    if (!list.is_array()) throw std::runtime_error("the cached ads are not a list");
    std::vector<Ad> ads;
    for (const Json& item : list) {
      auto ad = Ad::fromJson(item);
      if (!ad.ok()) throw std::runtime_error(ad.failure().message);
      ads.push_back(ad.value());
    }
    return ads;
  } catch (const std::exception& error) {
    consoleLine(std::string("AdDataSource Cache Read Error: ") + error.what());
    return {};
  }
}

void AdDataSource::writeCache(const std::string& format, const std::vector<Ad>& ads) {
  Json list = Json::array();
  for (const Ad& ad : ads) list.push_back(ad.toJson());
  // The list goes in before its stamp. If the list can't be stored the stamp is left alone, so a
  // failed write doesn't make older content look fresh.
  auto stored = preferences_->setString(cacheKey(format), list.dump());
  if (stored.ok()) {
    const std::int64_t now = clock_->nowUtc().microsecondsSinceEpoch() / 1000;
    stored = preferences_->setValue(cacheKey(format) + "_timestamp", Json(now));
  }
  if (!stored.ok()) consoleLine("AdDataSource Cache Write Error: " + stored.failure().message);
}

QCoro::Task<std::vector<Ad>> AdDataSource::adsOf(std::string format, std::string word) {
  std::vector<Ad> ads = readCache(format);
  if (!ads.empty()) {
    consoleLine("AdDataSource: Using cached " + word + " ads.");
  } else {
    consoleLine("AdDataSource: Fetching fresh " + word + " ads from server.");
    // Taken before the wait, since this object may be destroyed while the fetch is pending. After
    // the co_await no member may be touched until the check for expiry has passed.
    const std::weak_ptr<bool> alive = alive_;
    ads = co_await fetchAds(format);
    if (alive.expired()) co_return std::vector<Ad>{};
    // An empty answer isn't cached, so the next call asks the server again.
    if (ads.empty()) co_return ads;
    writeCache(format, ads);
  }
  co_return filterForPlatform(ads);
}

QCoro::Task<std::vector<Ad>> AdDataSource::getBannerAds() { co_return co_await adsOf("banner", "BANNER"); }
QCoro::Task<std::vector<Ad>> AdDataSource::getInterstitialAds() {
  co_return co_await adsOf("interstitial", "INTERSTITIAL");
}

// Keeps an ad when its targets contain "all" or exactly the platform name; the comparison is
// case-sensitive. An ad with an empty target list matches neither and is dropped. Order is
// preserved.
std::vector<Ad> AdDataSource::filterForPlatform(const std::vector<Ad>& ads) {
  std::vector<Ad> kept;
  for (const Ad& ad : ads) {
    const auto& t = ad.platformTarget;
    if (std::find(t.begin(), t.end(), "all") != t.end() || std::find(t.begin(), t.end(), kPlatformName) != t.end())
      kept.push_back(ad);
  }
  consoleLine("AdDataSource: Fetched " + std::to_string(ads.size()) + " total ads, returning " +
              std::to_string(kept.size()) + " that are targeted for '" + kPlatformName + "'.");
  return kept;
}

}  // namespace tenvora
