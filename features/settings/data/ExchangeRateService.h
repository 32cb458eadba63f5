#pragma once
#include <QObject>
#include <QCoroTask>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/backend/http/HttpClient.h"
#include "core/foundation/Clock.h"
#include "core/foundation/Result.h"

namespace tenvora {

using RateMap = std::map<std::string, double>;  // upper-case code -> units per one unit of the base

struct CachedRates {
  RateMap rates;
  DateTime fetchedAt;
};

// One fetch of a base currency's rates that every concurrent caller for that base waits on.
class RatesFetch : public QObject {
  Q_OBJECT
 public:
  std::optional<Result<RateMap>> result;
 Q_SIGNALS:
  void finished();
};

// Rates between two currencies from the public exchange-rate service, cached per base for one
// hour, then the last rates of that base however old, then a fixed table.
class ExchangeRateService {
 public:
  static constexpr std::chrono::hours kCacheDuration{1};

  // baseUrl: the service's latest-rates address; the base code is appended.
  ExchangeRateService(std::string baseUrl, std::shared_ptr<HttpClient> http,
                      std::shared_ptr<Clock> clock = systemClock());
  ~ExchangeRateService();

  // Units of `to` per unit of `from`; fails only when every source fails.
  QCoro::Task<Result<double>> getRate(std::string from, std::string to);
  // The service's rates for a base. While one fetch for a base runs, callers share it.
  QCoro::Task<Result<RateMap>> fetchRates(std::string base);

  const std::string& baseUrl() const { return baseUrl_; }

 private:
  QCoro::Task<Result<RateMap>> requestRates(std::string base);

  std::string baseUrl_;
  std::shared_ptr<HttpClient> http_;
  std::shared_ptr<Clock> clock_;
  std::map<std::string, CachedRates> cache_;
  std::map<std::string, std::shared_ptr<RatesFetch>> inFlight_;
  // Expires first thing on destruction: a fetch resumed after the service went touches nothing of it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The fixed table (units per US dollar) as the last resort.
Result<double> fallbackRate(const std::string& from, const std::string& to);

}  // namespace tenvora
