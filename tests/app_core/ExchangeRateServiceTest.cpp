/*
 * Checks where an exchange rate comes from and how amounts are shown with it. A rate is looked for
 * in the entry kept for its base, then at the service, then in an earlier entry or a fixed table,
 * and only when all of these fail does the caller get a failure. The tests script HTTP answers and
 * move a fake clock, then count the requests to tell a kept rate from a fetched one. The last test
 * uses a real socket to end a fetch midway.
 */
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>

#include <chrono>
#include <optional>

#include "core/backend/http/NetworkHttpClient.h"
#include "core/platform/Preferences.h"
#include "features/settings/data/ExchangeRateService.h"
#include "features/settings/data/SettingsRepositoryImpl.h"
#include "features/settings/domain/CurrencyDisplayService.h"
#include "tests/app_core/FakeHttpClient.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeClock.h"

using namespace tenvora;
using namespace std::chrono_literals;

namespace {

// The client and the clock are declared before the service because its constructor takes them.
struct Rates {
  std::shared_ptr<test::FakeHttpClient> http = std::make_shared<test::FakeHttpClient>();
  std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>();
  ExchangeRateService service{"https://rates.test/v4/latest/", http, clock};

  Result<double> rate(std::string from, std::string to) { return test::runTask(service.getRate(from, to)); }
};

}  // namespace

// Codes are compared without regard to case, so "etb" to "ETB" is 1 without asking anyone.
TEST(ExchangeRateService, SameCodeNeedsNoRequest) {
  Rates r;
  EXPECT_EQ(r.rate("etb", "ETB").value(), 1.0);
  EXPECT_TRUE(r.http->requests.empty());
}

TEST(ExchangeRateService, FetchesOnceAnHourPerBase) {
  Rates r;
  // The lower-case "eur" must be found as EUR, and the text under XAU must not spoil the other
  // rates.
  r.http->answer(200, R"({"result":"success","rates":{"ETB":120.5,"eur":0.9,"XAU":"n/a"}})");
  EXPECT_EQ(r.rate("usd", "etb").value(), 120.5);
  ASSERT_EQ(r.http->requests.size(), 1u);
  EXPECT_EQ(r.http->requests[0].url, "https://rates.test/v4/latest/USD");
  EXPECT_EQ(r.http->requests[0].method, "GET");

  r.clock->advance(1h);  // exactly one hour is still fresh
  EXPECT_EQ(r.rate("USD", "EUR").value(), 0.9);
  EXPECT_EQ(r.http->requests.size(), 1u);

  r.clock->advance(1min);  // stale, and the service is down: the earlier entry holds
  // No scripted answer is left, so the fake client reports a network failure, and 120.5 comes from
  // the stale entry.
  EXPECT_EQ(r.rate("USD", "ETB").value(), 120.5);
  // The failed attempt still counts as a request.
  EXPECT_EQ(r.http->requests.size(), 2u);
}

TEST(ExchangeRateService, AFreshEntryWithoutTheCodeFetchesThenFallsBack) {
  Rates r;
  r.http->answer(200, R"({"rates":{"USD":0.008}})");
  EXPECT_DOUBLE_EQ(r.rate("ETB", "USD").value(), 0.008);
  r.http->answer(503, "");
  // The entry for ETB is fresh but lacks ZIG, so a second request is made and fails. The fixed
  // table holds units per US dollar: 13.5 ZIG over 87.5 ETB is about 0.154.
  EXPECT_DOUBLE_EQ(r.rate("ETB", "ZIG").value(), 13.5 / 87.5);
  EXPECT_EQ(r.http->requests.size(), 2u);
}

TEST(ExchangeRateService, ServiceFailuresFallBackToTheFixedTable) {
  const std::vector<std::pair<int, std::string>> answers{
      {503, "busy"}, {200, R"({"base":"USD"})"}, {200, "not json"}, {200, R"({"rates":[1,2]})"},
      {200, R"({"rates":{"EUR":0.9}})"},  // answers, but without the wanted code
  };
  for (const auto& [status, body] : answers) {
    // A new service for each answer, so no entry kept from the case before can supply the rate.
    Rates r;
    r.http->answer(status, body);
    EXPECT_DOUBLE_EQ(r.rate("USD", "TZS").value(), 2600.0) << body;
  }
  Rates r;
  r.http->failNetwork();
  // The way back to the dollar divides by the same table value.
  EXPECT_DOUBLE_EQ(r.rate("ETB", "USD").value(), 1 / 87.5);
}

// fetchRates gives the failure itself, which getRate hides behind its fallbacks.
TEST(ExchangeRateService, FetchFailureTexts) {
  Rates r;
  r.http->answer(503, "");
  EXPECT_EQ(test::runTask(r.service.fetchRates("USD")).failure().message, "API request failed with status 503");
  r.http->answer(200, R"({"base":"USD"})");
  EXPECT_EQ(test::runTask(r.service.fetchRates("USD")).failure().message,
            "API response is missing the required `rates` field");
}

TEST(ExchangeRateService, FailsOnlyWhenEverySourceFails) {
  Rates r;
  // Nothing is scripted, nothing is kept for EUR and the fixed table cannot convert this pair.
  const auto result = r.rate("EUR", "GBP");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.failure().message, "Fallback rates are not available for the conversion from EUR to GBP.");
}

TEST(ExchangeRateService, OneRequestInFlightPerBase) {
  Rates r;
  // Without this turn of the event loop the first call would be answered before the second starts,
  // and the calls would not overlap.
  r.http->yieldFirst = true;
  r.http->answer(200, R"({"rates":{"ETB":100,"EUR":0.5}})");
  auto first = r.service.getRate("USD", "ETB");
  auto second = r.service.getRate("USD", "EUR");
  // The lower-case base must join the same request as the two calls before it.
  auto third = r.service.getRate("usd", "ETB");
  EXPECT_EQ(test::runTask(std::move(first)).value(), 100.0);
  EXPECT_EQ(test::runTask(std::move(second)).value(), 0.5);
  EXPECT_EQ(test::runTask(std::move(third)).value(), 100.0);
  EXPECT_EQ(r.http->requests.size(), 1u);
}

TEST(CurrencyDisplayService, ConvertsFormatsAndShowsDashesOnFailure) {
  auto prefs = std::make_shared<InMemoryPreferences>();
  auto repo = std::make_shared<SettingsRepositoryImpl>(std::make_shared<SettingsLocalDataSourceImpl>(prefs));
  Rates r;
  // The empty deleter only lends the service, which r owns; r is declared earlier and so outlives
  // the display service.
  auto rates = std::shared_ptr<ExchangeRateService>(&r.service, [](ExchangeRateService*) {});
  auto countries = std::make_shared<CountryCurrencyService>(std::vector<CountryDataEntry>{
      {"US", "United States", "+1", {}, "", {{"USD", "US Dollar", "$"}}},
      {"GB", "United Kingdom", "+44", {}, "", {{"GBP", "Pound", "£"}}},
      {"ET", "Ethiopia", "+251", {}, "", {{"ETB", "Birr", "Br"}}}});
  CurrencyDisplayService display(repo, rates, countries);

  // Same currency: no conversion.
  EXPECT_EQ(test::runTask(display.formatAmount(1500)), "1,500 Br");
  // The default settings have ETB as both base and selected currency.
  EXPECT_TRUE(r.http->requests.empty());

  Settings s;
  s.selectedCurrencyCode = "USD";
  ASSERT_TRUE(repo->saveSettings(s).ok());
  r.http->answer(200, R"({"rates":{"USD":0.01}})");
  // 150,000 at 0.01 gives 1,500, and false leaves the symbol out.
  EXPECT_EQ(test::runTask(display.formatAmount(150000, false)), "1,500");

  EXPECT_EQ(test::runTask(display.formatAmount(150000)), "$ 1,500");  // cached: no second request
  EXPECT_EQ(r.http->requests.size(), 1u);

  s.baseCurrencyCode = "EUR";
  s.selectedCurrencyCode = "GBP";
  ASSERT_TRUE(repo->saveSettings(s).ok());
  // This pair has neither an answer nor a fixed rate, so dashes stand in for an amount that would
  // be wrong.
  EXPECT_EQ(test::runTask(display.formatAmount(10)), "---");

  s.baseCurrencyCode = "XYZ";
  s.selectedCurrencyCode = "XYZ";  // unknown to the data: formats with "?"
  ASSERT_TRUE(repo->saveSettings(s).ok());
  EXPECT_EQ(test::runTask(display.formatAmount(7)), "? 7");
}

// The service and the network client it alone holds go while a fetch waits: the caller still gets an
// answer (the fixed table), and the fetch touches nothing of the service that is gone.
TEST(ExchangeRateService, AFetchOpenWhenTheServiceGoesEndsWithTheFixedTable) {
  QTcpServer silent;  // accepts and never answers
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  auto service = std::make_unique<ExchangeRateService>(
      "http://127.0.0.1:" + std::to_string(silent.serverPort()) + "/latest/", std::make_shared<NetworkHttpClient>());
  std::optional<Result<double>> got;
  // The lambda captures nothing and takes references, because the closure is gone after this
  // statement while the coroutine still runs.
  auto pending = [](ExchangeRateService& s, std::optional<Result<double>>& out) -> QCoro::Task<> {
    out.emplace(co_await s.getRate("USD", "ETB"));
  }(*service, got);
  // The fetch must have reached the server before the service goes, or the test would not cover an
  // open request.
  ASSERT_TRUE(test::waitUntil([&] { return silent.hasPendingConnections(); }));
  service.reset();
  // No event loop runs in between, so the task must have finished inside reset().
  ASSERT_TRUE(pending.isReady());
  ASSERT_TRUE(got.has_value() && got->ok());
  // The fixed table's rate from USD to ETB.
  EXPECT_EQ(got->value(), 87.5);
}
