/*
 * Finds the rate between two currencies by trying a fresh cache entry, an HTTP fetch, the old
 * cache entry and a fixed table, in that order. getRate chooses the source, fetchRates lets
 * concurrent callers for one base share a single request, and requestRates sends it and checks the
 * reply. A coroutine may resume after the service is destroyed, so those that use members after an
 * await first test a weak copy of alive_.
 */
#include "features/settings/data/ExchangeRateService.h"

#include <QCoroSignal>

#include <algorithm>
#include <cctype>

#include "core/foundation/AppLog.h"
#include "core/foundation/Json.h"

namespace tenvora {
namespace {

// The lambda takes unsigned char because std::toupper is undefined for negative char values.
std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

}  // namespace

// Both entries are units per US dollar, so the dollar cancels out: ETB to TZS is 2600 / 87.5,
// about 29.71. Codes must already be upper-case to match.
Result<double> fallbackRate(const std::string& from, const std::string& to) {
  static const std::map<std::string, double> table{{"USD", 1.0}, {"ETB", 87.5}, {"ZIG", 13.5}, {"TZS", 2600.0}};
  const auto f = table.find(from);
  const auto t = table.find(to);
  if (f == table.end() || t == table.end()) {
    return Failure::server("Fallback rates are not available for the conversion from " + from + " to " + to + ".");
  }
  return t->second / f->second;
}

ExchangeRateService::ExchangeRateService(std::string baseUrl, std::shared_ptr<HttpClient> http,
                                         std::shared_ptr<Clock> clock)
    : baseUrl_(std::move(baseUrl)), http_(std::move(http)), clock_(std::move(clock)) {}

ExchangeRateService::~ExchangeRateService() { alive_.reset(); }

QCoro::Task<Result<double>> ExchangeRateService::getRate(std::string from, std::string to) {
  const std::string f = upper(std::move(from));
  const std::string t = upper(std::move(to));
  if (f == t) co_return 1.0;

  // Copied before the await, so the old rates stay at hand whatever happens to cache_ meanwhile.
  std::optional<CachedRates> earlier;
  if (const auto it = cache_.find(f); it != cache_.end()) earlier = it->second;
  // An age of exactly one hour still counts as fresh. A fresh entry that lacks the target code
  // leads to a new fetch.
  if (earlier && clock_->now().difference(earlier->fetchedAt) <= kCacheDuration && earlier->rates.count(t)) {
    co_return earlier->rates.at(t);
  }

  std::string error;
  const std::weak_ptr<bool> alive = alive_;
  auto fetched = co_await fetchRates(f);
  // With the service gone, cache_ and clock_ must not be touched; the fetched result and the
  // static table are still usable.
  if (alive.expired()) {
    if (fetched.ok())
      if (const auto it = fetched.value().find(t); it != fetched.value().end()) co_return it->second;
    co_return fallbackRate(f, t);
  }
  if (fetched.ok()) {
    const RateMap rates = fetched.value();
    // Stored even when the target is missing, since the same table serves other targets of this
    // base.
    cache_[f] = CachedRates{rates, clock_->now()};
    if (const auto it = rates.find(t); it != rates.end()) co_return it->second;
    error = "Rate for " + t + " not present in API response for base " + f;
  } else {
    error = fetched.failure().message;
  }

  consoleLine("API fetch failed for base '" + f + "': " + error + ". Attempting fallbacks.");
  if (earlier && earlier->rates.count(t)) {
    consoleLine("Falling back to STALE CACHED rate for " + f + " -> " + t);
    co_return earlier->rates.at(t);
  }
  consoleLine("Falling back to HARDCODED rate for " + f + " -> " + t);
  auto fixed = fallbackRate(f, t);
  if (!fixed.ok()) consoleLine("Hardcoded fallback also failed: " + fixed.failure().message);
  co_return fixed;
}

QCoro::Task<Result<RateMap>> ExchangeRateService::fetchRates(std::string base) {
  if (const auto it = inFlight_.find(base); it != inFlight_.end()) {
    const auto shared = it->second;
    // Wait only while no result is set, because a signal already emitted would not come again.
    if (!shared->result) co_await qCoro(shared.get(), &RatesFetch::finished);
    // const: QCoro's co_return moves from a non-const lvalue, and every waiter reads this result.
    const Result<RateMap> shared_result = *shared->result;
    co_return shared_result;
  }
  const auto fetch = std::make_shared<RatesFetch>();
  // Registered before the await, so a second caller finds this fetch instead of sending its own
  // request.
  inFlight_[base] = fetch;
  const std::weak_ptr<bool> alive = alive_;
  auto result = co_await requestRates(base);
  // Removed after failures too, so the next call tries again.
  if (!alive.expired()) inFlight_.erase(base);
  // Set before the signal, because resumed waiters read it at once.
  fetch->result = result;
  Q_EMIT fetch->finished();
  co_return result;
}

QCoro::Task<Result<RateMap>> ExchangeRateService::requestRates(std::string base) {
  HttpRequest request;
  request.url = baseUrl_ + base;
  const HttpResponse response = co_await http_->send(std::move(request));
  if (!response.answered()) co_return Failure::network(response.errorMessage);
  if (response.status != 200) {
    co_return Failure::server("API request failed with status " + std::to_string(response.status));
  }
  const Json body = Json::parse(response.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) co_return Failure::server("API response is not a JSON object");
  const auto rates = body.find("rates");
  if (rates == body.end()) co_return Failure::server("API response is missing the required `rates` field");
  if (!rates->is_object()) co_return Failure::server("API response field `rates` is not an object");
  RateMap out;
  for (const auto& [code, value] : rates->items()) {
    // Entries that are not numbers are skipped rather than failing the whole table.
    if (value.is_number()) out[upper(code)] = value.get<double>();
  }
  co_return out;
}

}  // namespace tenvora
