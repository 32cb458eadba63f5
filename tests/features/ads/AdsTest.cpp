/*
 * Tests interstitial ads from the table row to the open dialog. Rows seeded into a local backend
 * are read and cached by the data source, picked by weight in the manager, and shown in an overlay
 * inside a modal route. Time comes from a fake clock and the random draws from a script, so
 * pacing, cache age and picks are exact. Shows are coroutines: a test starts one, drains events
 * until the dialog is open, closes it, and then runs the task to its end.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include "core/platform/Preferences.h"
#include "core/ui/routes/ModalRoute.h"
#include "features/ads/data/AdDataSource.h"
#include "features/ads/presentation/InterstitialAdManager.h"
#include "features/ads/presentation/InterstitialAdOverlay.h"
#include "features/ads/presentation/ShowInterstitial.h"
#include "core/backend/BackendClient.h"
#include "tests/app_core/FakeHttpClient.h"
#include "tests/features/ads/AdTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeClock.h"
#include "tests/support/RenderToPng.h"
#include "tools/local_backend/LocalBackendHarness.h"
#include "core/platform/PlatformName.h"

namespace tenvora::test {
namespace {

// Builds a valid active row for all platforms; extra is laid over it key by key, so it can replace
// a default, even with null, as well as add a column.
Json adRow(int id, std::string format, Json extra = Json::object()) {
  Json row{{"id", id}, {"ad_type", "manual_image"}, {"ad_format", format}, {"title", "Ad " + std::to_string(id)},
           {"is_active", true}, {"weight", 1}, {"platform_target", Json::array({"all"})}};
  for (auto it = extra.begin(); it != extra.end(); ++it) row[it.key()] = it.value();
  return row;
}

struct AdWorld {
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  local::LocalBackendHarness harness{clock};
  std::shared_ptr<InMemoryPreferences> prefs = std::make_shared<InMemoryPreferences>();
  // Built from harness, prefs and clock, so it has to stay declared after them. The shared clock
  // lets a test age the cache by hand.
  std::shared_ptr<AdDataSource> source = std::make_shared<AdDataSource>(harness.makeClient(), prefs, clock);

  void seed(const Json& row) { harness.backend().adminInsert("ads", row); }
  std::vector<Ad> interstitials() { return runTask(source->getInterstitialAds()); }
  static std::vector<std::int64_t> ids(const std::vector<Ad>& ads) {
    std::vector<std::int64_t> out;
    // An ad without an id appears as -1 and so fails a comparison instead of being skipped.
    for (const Ad& ad : ads) out.push_back(ad.id.value_or(-1));
    return out;
  }
};

TEST(AdRecord, ReadsAndWritesTheTableColumns) {
  struct Case {
    const char* what;
    Json row;
    bool ok;
    // Left null for rows that must be refused; it is called only when ok is true.
    std::function<bool(const Ad&)> holds;
  };
  const std::vector<Case> cases{
      {"no target: every platform", Json{{"id", 1}, {"ad_type", "admob"}}, true,
       [](const Ad& a) { return a.platformTarget == std::vector<std::string>{"all"} && a.type == AdType::admobSdk; }},
      {"a plain-text target counts as all", Json{{"id", 1}, {"platform_target", "windows"}}, true,
       [](const Ad& a) { return a.platformTarget == std::vector<std::string>{"all"}; }},
      {"a null weight is 1, 0 stays 0", Json{{"id", 1}, {"weight", 0}}, true,
       [](const Ad& a) { return a.weight == 0 && a.drawWeight() == 1; }},
      {"letter case of the type matters", Json{{"id", 1}, {"ad_type", "AdMob"}}, true,
       [](const Ad& a) { return a.type == AdType::unknown; }},
      {"a text id fails", Json{{"id", "7"}}, false, nullptr},
      {"a type that is no text fails", Json{{"id", 1}, {"ad_type", 3}}, false, nullptr},
  };
  for (const Case& c : cases) {
    const auto ad = Ad::fromJson(c.row);
    // Has to stop the test on a mismatch, because value() is read next for rows expected to parse.
    ASSERT_EQ(ad.ok(), c.ok) << c.what;
    if (c.ok) { EXPECT_TRUE(c.holds(ad.value())) << c.what; }
  }
  Ad ad = Ad::fromJson(adRow(3, "banner", {{"ad_type", "webview_html"}, {"html_snippet", "<b>x</b>"}})).value();
  const Json written = ad.withTextItems({{{"text", "t"}}}).toJson();
  // The text items live only on the ad in memory and must not reach the table.
  EXPECT_FALSE(written.contains("textItems"));
  // The row read in had 8 keys, 7 from adRow() plus html_snippet, so columns it lacked are written
  // too.
  EXPECT_EQ(written.size(), 13u);
  EXPECT_EQ(written["ad_type"], "webview_html");
  EXPECT_EQ(Ad::fromJson(written).value(), ad);
}

TEST(AdDataSource, QueriesActiveRowsOfTheFormatCachesFiveSecondsAndFiltersThePlatform) {
  AdWorld w;
  w.seed(adRow(1, "interstitial"));
  w.seed(adRow(2, "interstitial", {{"platform_target", Json::array({"android"})}}));
  w.seed(adRow(3, "interstitial", {{"platform_target", Json::array({kPlatformName, "ios"})}, {"weight", nullptr}}));
  w.seed(adRow(4, "interstitial", {{"is_active", false}}));
  w.seed(adRow(5, "banner"));
  // Row 2 is for another platform, 4 is inactive and 5 is a banner, which leaves 1 and 3.
  EXPECT_EQ(AdWorld::ids(w.interstitials()), (std::vector<std::int64_t>{1, 3}));
  // The android row is cached with the rest.
  EXPECT_EQ(AdWorld::ids(w.source->readCache("interstitial")), (std::vector<std::int64_t>{1, 2, 3}));
  // Index 1 is the android row, so the cache keeps what the platform filter hides. Row 3, seeded
  // with a null weight, sits at index 2.
  EXPECT_EQ(w.source->readCache("interstitial")[1].weight, 1);

  w.seed(adRow(6, "interstitial"));
  w.clock->advance(std::chrono::milliseconds(4999));
  EXPECT_EQ(AdWorld::ids(w.interstitials()), (std::vector<std::int64_t>{1, 3}));  // from the cache
  // Brings the age to 4999 + 1 = 5000 ms: at exactly five seconds the cache is already stale, and
  // row 6 is found.
  w.clock->advance(std::chrono::milliseconds(1));
  EXPECT_EQ(AdWorld::ids(w.interstitials()), (std::vector<std::int64_t>{1, 3, 6}));
  EXPECT_EQ(AdWorld::ids(runTask(w.source->getBannerAds())), (std::vector<std::int64_t>{5}));
}

TEST(AdDataSource, EveryFailureIsAnEmptyList) {
  struct Case {
    const char* what;
    std::function<void(AdWorld&)> arrange;
  };
  const std::vector<Case> cases{
      {"backend failure", [](AdWorld& w) { w.harness.failNext("/rest/v1/ads", local::FaultRule::Action::respond, -1, 500); }},
      {"no answer", [](AdWorld& w) { w.harness.failNext("/rest/v1/ads", local::FaultRule::Action::drop, -1); }},
      {"a row with a text id empties the fetch",
       [](AdWorld& w) {
         // The first row is good, yet it is lost with the second: one unreadable row fails the
         // whole answer.
         const Json rows = Json::array({adRow(1, "interstitial"), adRow(2, "interstitial", {{"id", "7"}})});
         w.harness.failNext("/rest/v1/ads", local::FaultRule::Action::respond, -1, 200, rows.dump());
       }},
  };
  for (const Case& c : cases) {
    AdWorld w;
    w.seed(adRow(1, "interstitial"));
    c.arrange(w);
    EXPECT_TRUE(w.interstitials().empty()) << c.what;
    // A failure must not be cached, or the empty list would be served as a real answer until it
    // expired.
    EXPECT_FALSE(w.prefs->contains(AdDataSource::cacheKey("interstitial"))) << c.what;
  }
  // A corrupt cache, or one without its time, is ignored and the table is read.
  AdWorld w;
  w.seed(adRow(1, "interstitial"));
  // Broken text is stored with a current time, so it is the parsing that rejects it and not its
  // age.
  ASSERT_TRUE(w.prefs->setString(AdDataSource::cacheKey("interstitial"), "[{not json").ok());
  ASSERT_TRUE(w.prefs
                  ->setValue(AdDataSource::cacheKey("interstitial") + "_timestamp",
                             Json(w.clock->nowUtc().millisecondsSinceEpoch()))
                  .ok());
  EXPECT_TRUE(w.source->readCache("interstitial").empty());
  EXPECT_EQ(AdWorld::ids(w.interstitials()), (std::vector<std::int64_t>{1}));
  // The read above has filled the cache with a good list; taking away its time alone makes it
  // unusable, as its age can't be told.
  ASSERT_TRUE(w.prefs->remove(AdDataSource::cacheKey("interstitial") + "_timestamp").ok());
  EXPECT_TRUE(w.source->readCache("interstitial").empty());
}

// The answer can still arrive after its source went (a client delivering what it already holds):
// the fetch ends without touching the source (the sanitizer caught a write through a freed one).
TEST(AdDataSource, AnAnswerArrivingAfterTheSourceWentStoresNothing) {
  auto http = std::make_shared<FakeHttpClient>();
  // Makes the fetch suspend before its answer, which leaves room to destroy the source in between.
  // If it finished at once, this test would prove nothing.
  http->yieldFirst = true;
  http->answer(200, Json::array({adRow(1, "interstitial")}).dump());
  BackendConfig config;
  config.url = "http://127.0.0.1:1";
  config.anonKey = "anon";
  auto prefs = std::make_shared<InMemoryPreferences>();
  auto source = std::make_unique<AdDataSource>(std::make_shared<BackendClient>(config, http), prefs,
                                               std::make_shared<FakeClock>());
  std::optional<std::vector<Ad>> got;
  // The source and the result are passed as parameters because the coroutine keeps those in its
  // frame. Captures would belong to the temporary lambda, which is gone once this statement ends.
  QCoro::Task<> pending = [](AdDataSource& s, std::optional<std::vector<Ad>>& out) -> QCoro::Task<> {
    out.emplace(co_await s.getInterstitialAds());
  }(*source, got);
  source.reset();
  ASSERT_TRUE(waitUntil([&] { return pending.isReady(); }));
  ASSERT_TRUE(got.has_value());
  // The fetch still completes, with an empty list, although the answer held a good row; whoever
  // awaits it is not left hanging.
  EXPECT_TRUE(got->empty());
  EXPECT_FALSE(prefs->contains(AdDataSource::cacheKey("interstitial")));
}

// A manager over seeded rows with a scripted random source.
// A network that exists but never delivers.
class FailingAdNetwork final : public AdNetwork {
 public:
  // Each load ends in a failure while available() stays true, so network ads remain in the pick
  // and the retry path can be reached.
  QCoro::Task<Result<int>> loadInterstitial(std::string unitId) override {
    co_return Failure::server("no fill for " + unitId);
  }
  bool available() const override { return true; }
};

// Adds a manager and a window to the seeded backend. Rows and a replacement network must be set
// before start(), which hands the network to the manager and waits for its first load. The window
// is declared last and so destroyed first, taking the dialogs inside it along while the manager
// still exists.
struct ManagerWorld : AdWorld {
  std::shared_ptr<AdNetwork> network = std::make_shared<DesktopAdNetwork>();
  std::vector<double> draws;
  size_t next = 0;
  std::unique_ptr<InterstitialAdManager> manager;
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();

  void start() {
    window->resize(420, 800);
    window->show();
    // The random source captures this and reads draws at each call, so a test may change the
    // script later. With no script it gives 0.0; otherwise it goes round the list.
    manager = std::make_unique<InterstitialAdManager>(
        source, clock, [this] { return draws.empty() ? 0.0 : draws[next++ % draws.size()]; }, network);
    // Both conditions are needed: isLoading() alone could also be false before the first load has
    // begun.
    ASSERT_TRUE(waitUntil([this] { return !manager->isLoading() && manager->loadsStarted() == 1; }));
    drainEvents();
  }
  // Null when no dialog is open, so tests check it before use.
  InterstitialAdOverlay* overlay() const {
    return manager->openDialog() ? manager->openDialog()->findChild<InterstitialAdOverlay*>() : nullptr;
  }
  // Starts a show and answers when its dialog is open (or when none opened).
  QCoro::Task<> show() { return manager->showInterstitial(window.get()); }
};

TEST(InterstitialAdManager, PacesShowsThirtySecondsApartAndPicksByWeight) {
  ManagerWorld w;
  w.seed(adRow(1, "interstitial", {{"weight", 1}}));
  w.seed(adRow(2, "interstitial", {{"weight", 3}}));
  w.draws = {0.2, 0.3};  // of four places: the first ad, then the second
  w.start();
  // Without this reset the picks below would begin at 0.3 instead of 0.2.
  w.next = 0;  // the start-up preload drew once
  EXPECT_EQ(w.manager->pickWeighted()->id, 1);
  // With weights 1 and 3 the total is 4: 0.2 x 4 = 0.8 falls in the first ad's share, up to 1, and
  // 0.3 x 4 = 1.2 falls past it.
  EXPECT_EQ(w.manager->pickWeighted()->id, 2);

  auto first = w.show();
  // The dialog opens from the event loop, so overlay() is worth reading only after this.
  drainEvents();
  ASSERT_NE(w.overlay(), nullptr);
  EXPECT_TRUE(w.manager->isShowing());
  auto during = w.show();  // a call during a show returns at once
  EXPECT_TRUE(during.isReady());
  // Leaves closeWith() as the one thing that can end this show.
  w.manager->timeoutTimer().stop();
  w.manager->openDialog()->closeWith({});
  // The task ends only once the dialog has closed, and isShowing() is back to false after it.
  runTask(std::move(first));
  EXPECT_FALSE(w.manager->isShowing());

  w.clock->advance(std::chrono::seconds(20));
  auto early = w.show();
  // Only 20 of the 30 seconds have gone, so the call ends at once without a dialog and the count
  // stays at 1. Ten more seconds reach the limit exactly, and that is enough.
  EXPECT_TRUE(early.isReady());
  EXPECT_EQ(w.manager->shownCount(), 1);
  w.clock->advance(std::chrono::seconds(10));
  auto later = w.show();
  drainEvents();
  EXPECT_EQ(w.manager->shownCount(), 2);
  ASSERT_NE(w.overlay(), nullptr);
  w.manager->openDialog()->closeWith({});
  runTask(std::move(later));
}

TEST(InterstitialAdManager, CountdownEnablesCloseAndTheTimeOutClosesOnlyTheAd) {
  ManagerWorld w;
  w.seed(adRow(1, "interstitial", {{"click_url", "https://example.org/offer"}, {"cta_text", "Open"}}));
  w.start();
  // The caller's own dialog under the ad stays open when the ad times out.
  auto* callerContent = new QWidget;
  // A guarded pointer, so a route deleted along with the ad would show up as null below instead of
  // being read after its death.
  QPointer<ModalRoute> caller(new ModalRoute(w.window.get(), callerContent, {}));
  caller->show();
  auto shown = w.show();
  drainEvents();
  InterstitialAdOverlay* overlay = w.overlay();
  ASSERT_NE(overlay, nullptr);
  ASSERT_NE(w.manager->openDialog(), nullptr);
  EXPECT_EQ(w.manager->openDialog()->parentWidget(), w.window.get());  // inside the window, over the caller's
  EXPECT_EQ(w.manager->openDialog()->geometry(), w.window->rect());
  EXPECT_EQ(ModalRoute::topmost(), w.manager->openDialog());
  QTest::keyClick(w.manager->openDialog(), Qt::Key_Escape);  // not while the close is disabled
  EXPECT_FALSE(w.manager->openDialog()->isClosed());
  EXPECT_EQ(overlay->remaining(), kInterstitialCountdown);
  EXPECT_DOUBLE_EQ(overlay->closeOpacity(), kLockedCloseOpacity);  // drawn greyed while locked
  // Ticks by hand to one short of the countdown, so the press that follows meets a button that is
  // still locked.
  for (int i = 0; i < kInterstitialCountdown - 1; ++i) overlay->tick();
  overlay->pressClose();
  drainEvents();
  EXPECT_FALSE(overlay->closeEnabled());
  EXPECT_NE(w.manager->openDialog(), nullptr);
  overlay->tick();
  EXPECT_TRUE(overlay->closeEnabled());
  EXPECT_DOUBLE_EQ(overlay->closeOpacity(), 1.0);

  // Runs the time-out now through the real timer, so the test needn't wait for it. It must find
  // the ad's own dialog and not simply close whatever route it meets.
  fire(w.manager->timeoutTimer());
  runTask(std::move(shown));
  EXPECT_EQ(w.manager->openDialog(), nullptr);
  ASSERT_FALSE(caller.isNull());
  EXPECT_FALSE(caller->isClosed());
  // The test opened this route, so it closes it and lets the event loop finish the work before the
  // window goes.
  caller->closeWith({});
  drainEvents();
}

TEST(InterstitialAdManager, TheFifthShowReloadsWithoutWaitingAndNetworkAdsBackOff) {
  ManagerWorld w;
  w.network = std::make_shared<FailingAdNetwork>();
  w.seed(adRow(1, "interstitial", {{"ad_type", "admob"}, {"ad_unit_id", "unit-1"}}));
  w.start();
  // The only ad is a network one: its preload fails and retries after 30, then 60 seconds, then stops.
  ASSERT_TRUE(waitUntil([&] { return w.manager->loadAttempts() == 1; }));
  // The wait grows with the failures: 30000 ms after the first and 60000 ms after the second.
  EXPECT_EQ(w.manager->retryTimer().interval(), 30000);
  fire(w.manager->retryTimer());
  ASSERT_TRUE(waitUntil([&] { return w.manager->loadAttempts() == 2; }));
  EXPECT_EQ(w.manager->retryTimer().interval(), 60000);
  fire(w.manager->retryTimer());
  ASSERT_TRUE(waitUntil([&] { return w.manager->loadAttempts() == 3; }));
  w.manager->retryTimer().stop();
  // Starts the retry timer by force after the third failure; even when it fires, no fourth load
  // may follow.
  fire(w.manager->retryTimer());
  drainEvents();
  EXPECT_EQ(w.manager->loadAttempts(), 3);

  // Shown in the own dialog anyway, five times; the fifth starts a reload and still opens at once.
  for (int i = 1; i <= 5; ++i) {
    auto shown = w.show();
    drainEvents();
    ASSERT_NE(w.overlay(), nullptr) << i;
    // One load from start() plus the reload begun by the fifth show. The overlay was checked just
    // before, so the reload did not hold the dialog back.
    if (i == 5) { EXPECT_EQ(w.manager->loadsStarted(), 2); }
    w.manager->openDialog()->closeWith({});
    runTask(std::move(shown));
    // Moves past the pacing limit; otherwise the next turn would open nothing and its overlay
    // check would fail.
    w.clock->advance(std::chrono::seconds(30));
  }
}

// This desktop has no ad network: network ads never enter the pick, so the own ad shows and nothing is
// loaded; with network ads alone nothing opens.
TEST(InterstitialAdManager, WithoutAnAdNetworkOnlyTheOwnAdsArePicked) {
  ManagerWorld w;
  w.seed(adRow(1, "interstitial", {{"ad_type", "admob"}, {"ad_unit_id", "unit-1"}, {"weight", 9}}));
  w.seed(adRow(2, "interstitial"));
  w.start();
  // Were the network ad counted, the weights would be 9 and 1, and draws 0.0 and 0.5 would land on
  // ad 1 (0.5 x 10 = 5). Getting ad 2 for them shows it was left out before the draw.
  for (double draw : {0.0, 0.5, 0.99}) {
    w.draws = {draw};
    EXPECT_EQ(w.manager->pickWeighted()->id, 2) << draw;
  }
  EXPECT_EQ(w.manager->loadAttempts(), 0);

  ManagerWorld onlyNetwork;
  onlyNetwork.seed(adRow(1, "interstitial", {{"ad_type", "admob"}, {"ad_unit_id", "unit-1"}}));
  onlyNetwork.start();
  // The ad was loaded from the table, but nothing can be picked, so the show below ends at once.
  EXPECT_FALSE(onlyNetwork.manager->pickWeighted().has_value());
  auto shown = onlyNetwork.show();
  EXPECT_TRUE(shown.isReady());
  EXPECT_EQ(onlyNetwork.manager->openDialog(), nullptr);
}

TEST(InterstitialAdOverlay, Renders) {
  Ad ad = Ad::fromJson(adRow(1, "interstitial", {{"description", "Ten percent off this month"}, {"cta_text", "Open"}})).value();
  // Stands alone without manager or route, with an empty callback, since only its drawing is
  // wanted here.
  InterstitialAdOverlay overlay(ad, kInterstitialCountdown, {});
  overlay.resize(420, 800);
  renderToPng(&overlay, "interstitial-overlay", Qt::white);
}

// The slot must not keep a manager (and its backend client's open requests) alive after its owner
// dropped it: a manager left over from one application start leaked into the next.
TEST(ShowInterstitialAd, TheSlotDoesNotOwnTheManager) {
  AdWorld w;
  auto manager = std::make_shared<InterstitialAdManager>(w.source, w.clock, [] { return 0.0; },
                                                         std::make_shared<DesktopAdNetwork>());
  // Watches the manager without owning it, so expired() tells whether the slot kept a share of its
  // own.
  const std::weak_ptr<InterstitialAdManager> watched = manager;
  installInterstitialAdManager(manager);
  EXPECT_EQ(interstitialAdManager(), manager);
  // Drops the only owning pointer. The slot must then answer null, and a show through it must
  // return at once.
  manager.reset();
  EXPECT_TRUE(watched.expired());
  EXPECT_EQ(interstitialAdManager(), nullptr);
  QWidget context;
  EXPECT_TRUE(showInterstitialAd(&context).isReady());
}

TEST(ShowInterstitialAd, WithoutAManagerReturnsAtOnce) {
  // Empties the slot first, as it is shared by the whole process and this test must not depend on
  // what ran before.
  installInterstitialAdManager(nullptr);
  QWidget context;
  auto task = showInterstitialAd(&context);
  EXPECT_TRUE(task.isReady());
}

}  // namespace
}  // namespace tenvora::test
