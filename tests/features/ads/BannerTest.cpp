/*
 * Follows a banner ad from its database row to the view on screen. SlotWorld seeds rows into a
 * local backend, builds a slot over them and waits for the load to end, so rows have to be seeded
 * before start(). The slot reads its random draw through a callback, which lets a test steer each
 * later pick by setting one number. The text strip and the HTML view are also tested alone,
 * without a slot or a backend.
 */
#include <gtest/gtest.h>

#include "core/l10n/Translate.h"
#include "core/platform/Preferences.h"
#include "core/ui/links/UrlLauncher.h"
#include "features/ads/data/AdDataSource.h"
#include "features/ads/presentation/BannerAdSlot.h"
#include "features/ads/presentation/BannerAdViews.h"
#include "tests/features/ads/AdTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeClock.h"
#include "tests/support/RenderToPng.h"
#include "tools/local_backend/LocalBackendHarness.h"

namespace tenvora::test {
namespace {

// Says yes to each question and only records, so a link absent from the list was held back by the
// caller and not refused here.
class RecordingLauncher final : public UrlLauncher {
 public:
  std::vector<QUrl> launched;
  QCoro::Task<bool> canLaunch(QUrl) override { co_return true; }
  QCoro::Task<bool> launch(QUrl url, LaunchMode) override {
    launched.push_back(url);
    co_return true;
  }
};

// Leaves textItems unset, so items found after expansion can only come from expandTextItems
// reading the snippet.
Ad htmlAd(std::string snippet) {
  Ad ad;
  ad.id = 1;
  ad.type = AdType::webviewHtml;
  ad.format = AdFormat::banner;
  ad.htmlSnippet = std::move(snippet);
  return ad;
}

TEST(BannerAdSlot, SnippetsBecomeTextItemsOnlyInTheirTwoForms) {
  struct Case {
    const char* snippet;
    std::optional<size_t> items;  // none: stays HTML
  };
  // The two accepted forms are a JSON array whose items have a "text" key, with spaces around it
  // allowed, and a script that assigns such a list to ads with quoted keys, single-quoted values
  // and trailing commas. The fifth row has no trailing commas and no colour on its first item, and
  // the sixth has bare keys; both stay HTML.
  const std::vector<Case> cases{
      {R"([{"text":"Rent due soon","color":"#1E88E5","url":"https://example.org"}])", 1},
      {R"(  [{"text":"a"},{"text":"b","color":"#000"}] )", 2},
      {R"([{"title":"no text key"}])", std::nullopt},
      {R"(<script>var ads = [{"text": 'One', "color": '#FF0000',}, {"text": 'Two', "color": '#00FF00'},];</script>)", 2},
      {R"(<script>var ads = [{"text": 'One'}, {"text": 'Two', "color": '#00FF00'}];</script>)", std::nullopt},
      {R"(<script>var ads = [{text: 'One', color: '#FF0000'}];</script>)", std::nullopt},
      {"<b>Plain HTML</b>", std::nullopt},
      {"[not json", std::nullopt},
  };
  for (const Case& c : cases) {
    const Ad expanded = BannerAdSlot::expandTextItems(htmlAd(c.snippet));
    if (!c.items) EXPECT_FALSE(expanded.textItems.has_value()) << c.snippet;
    else {
      // Fatal, because the next line reads through the optional.
      ASSERT_TRUE(expanded.textItems.has_value()) << c.snippet;
      EXPECT_EQ(expanded.textItems->size(), *c.items) << c.snippet;
    }
  }
}

TEST(TextAdStrip, ColoursItemsInOrderAndHttpsOnlyLinks) {
  struct ColourCase {
    std::string text;
    std::optional<QColor> colour;
  };
  // Six digits give an opaque colour. Eight digits start with the alpha, and the leading # may be
  // left out: 80FF0000 has alpha 0x80 = 128 and red 255. Three digits or non-hex letters give no
  // colour.
  for (const ColourCase& c : std::vector<ColourCase>{{"#FF0000", QColor(255, 0, 0, 255)},
                                                     {"80FF0000", QColor(255, 0, 0, 128)},
                                                     {"#zzzzzz", std::nullopt},
                                                     {"#123", std::nullopt}})
    EXPECT_EQ(TextAdStrip::parseColor(c.text), c.colour) << c.text;

  auto launcher = std::make_shared<RecordingLauncher>();
  setUrlLauncher(launcher);
  // Each item carries a different kind of link: plain http, https and javascript. The first has
  // all three keys, the second has no colour and the third has no text.
  TextAdStrip strip(std::vector<AdTextItem>{{{"text", "One"}, {"color", "#FF0000"}, {"url", "http://example.org/plain"}},
                     {{"text", "Two"}, {"url", "https://example.org/two"}},
                     {{"color", "#00FF00"}, {"url", "javascript:alert(1)"}}});
  EXPECT_EQ(strip.currentText(), "One");
  // Called once on each of the three items; which calls got through is only checked at the end,
  // from the recorded list.
  strip.openItemUrl();
  strip.advance();
  EXPECT_EQ(strip.currentText(), "Two");
  EXPECT_EQ(strip.currentColor(), QColor(Qt::black));  // no colour: black
  strip.openItemUrl();
  strip.advance();
  // An item without text is not skipped: it takes its turn and shows an empty string.
  EXPECT_EQ(strip.currentText(), "");
  strip.openItemUrl();
  // Third step over three items, so the index goes from 2 back to 0.
  strip.advance();
  EXPECT_EQ(strip.index(), 0);
  // Lets work still queued on the event loop finish before the launches are counted, so a late
  // launch of a refused link would show up too.
  drainEvents();
  ASSERT_EQ(launcher->launched.size(), 1u);
  EXPECT_EQ(launcher->launched[0], QUrl("https://example.org/two"));
  // The launcher was installed through a free function and not on the strip, so it is taken out
  // again for the tests that follow.
  setUrlLauncher(nullptr);
}

// Members are built in this order: the harness and the data source both take the clock, so it
// comes first. The slot is declared last and so destroyed first, while the draw its callback reads
// still exists. That callback holds this, so a world must stay where it is once started.
struct SlotWorld {
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  local::LocalBackendHarness harness{clock};
  std::shared_ptr<AdDataSource> source =
      std::make_shared<AdDataSource>(harness.makeClient(), std::make_shared<InMemoryPreferences>(), clock);
  double draw = 0.0;
  bool hasAdNetwork = true;
  std::unique_ptr<BannerAdSlot> slot;

  // Starts from an active banner row and lets extra add keys or replace the defaults. For example,
  // seed(2, "manual_image", {{"cta_text", "Open"}}) inserts the five default keys plus cta_text.
  void seed(int id, std::string type, Json extra = Json::object()) {
    Json row{{"id", id}, {"ad_type", type}, {"ad_format", "banner"}, {"is_active", true}, {"title", "Ad"}};
    for (auto it = extra.begin(); it != extra.end(); ++it) row[it.key()] = it.value();
    harness.backend().adminInsert("ads", row);
  }
  void start() {
    // hasAdNetwork is passed once, here, so changing it after start() has no effect, whereas draw
    // is read again on each call of the callback.
    slot = std::make_unique<BannerAdSlot>(source, [this] { return draw; }, hasAdNetwork);
    slot->resize(400, 50);
    slot->show();
    ASSERT_TRUE(waitUntil([this] { return !slot->isLoading(); }));
    // The end of loading may leave layout and paint events queued; they are handled before a test
    // looks at the view or its height.
    drainEvents();
  }
};

TEST(BannerAdSlot, ANetworkAdFailsOverToTheFirstCustomAdAndEachFailedAdComesBackOnItsOwnTimer) {
  SlotWorld w;
  w.seed(1, "admob", {{"ad_unit_id", "unit-1"}});
  w.seed(2, "manual_image", {{"cta_text", "Open"}});
  w.seed(3, "webview_html", {{"html_snippet", ""}});
  w.draw = 0.5;  // below 0.7: the network list
  w.start();
  // Both kinds of ad are loaded here, which gives 30 seconds; the tests below get 15 when only
  // custom ads take part.
  EXPECT_EQ(w.slot->rotationTimer().interval(), 30000);
  // The network ad fails after its first frame and gives way to the first custom ad.
  ASSERT_TRUE(waitUntil([&] { return w.slot->disabledIds().count(1) == 1; }));
  ASSERT_TRUE(w.slot->currentAd().has_value());
  EXPECT_EQ(w.slot->currentAd()->id, 2);

  // All network ads disabled and the draw picks them: nothing until the next tick.
  w.slot->pickNext();
  // A normal pick does not cross over to the custom ads when its list is used up; only the failure
  // above did that.
  EXPECT_FALSE(w.slot->currentAd().has_value());
  // The empty HTML ad fails at once, with its own re-enable beside the first one.
  w.draw = 0.9;
  // The slot shows no ad at this point, so the failing one is built by hand. Its id is what ties
  // it to a timer and to the disabled set.
  w.slot->onAdFailed(Ad::fromJson(Json{{"id", 3}, {"ad_type", "webview_html"}}).value());
  ASSERT_NE(w.slot->reEnableTimer(1), nullptr);
  ASSERT_NE(w.slot->reEnableTimer(3), nullptr);
  // Fired by hand instead of waiting for it. Exactly {3} must remain, which shows that the timer
  // of ad 1 re-enables ad 1 alone.
  fire(w.slot->reEnableTimer(1));
  drainEvents();
  EXPECT_EQ(w.slot->disabledIds(), (std::set<std::int64_t>{3}));
  // An ad without an id that fails stays in rotation.
  w.slot->onAdFailed(Ad{});
  EXPECT_EQ(w.slot->disabledIds().size(), 1u);
}

// This desktop has no ad network: its ads never enter the pick, so the own ad shows whatever the draw,
// and a list of network ads alone leaves no empty strip behind.
TEST(BannerAdSlot, WithoutAnAdNetworkTheOwnAdsShowAndNothingToShowTakesNoHeight) {
  SlotWorld w;
  // Has to be set before start(), which hands it to the slot's constructor.
  w.hasAdNetwork = false;
  w.seed(1, "admob", {{"ad_unit_id", "unit-1"}});
  w.seed(2, "manual_image", {{"cta_text", "Open"}});
  w.draw = 0.1;  // would pick the network list
  w.start();
  EXPECT_TRUE(w.slot->sdkAds().empty());
  ASSERT_TRUE(w.slot->currentAd().has_value());
  EXPECT_EQ(w.slot->currentAd()->id, 2);
  EXPECT_EQ(w.slot->height(), kBannerHeight);
  // The network row is in the backend but does not count, so the interval is the one for custom
  // ads alone.
  EXPECT_EQ(w.slot->rotationTimer().interval(), 15000);

  SlotWorld onlyNetwork;
  onlyNetwork.hasAdNetwork = false;
  onlyNetwork.seed(1, "admob", {{"ad_unit_id", "unit-1"}});
  onlyNetwork.start();
  EXPECT_FALSE(onlyNetwork.slot->currentAd().has_value());
  // start() had resized the slot to a height of 50, so the slot itself must have collapsed to 0.
  EXPECT_EQ(onlyNetwork.slot->height(), 0);
}

TEST(BannerAdSlot, OnlyCustomAdsRotateEveryFifteenSecondsAndNothingLoadedShowsNothing) {
  SlotWorld w;
  w.seed(1, "manual_image");
  w.seed(2, "webview_html", {{"html_snippet", R"([{"text":"Hi","color":"#000000"}])"}});
  w.draw = 0.99;
  w.start();
  EXPECT_EQ(w.slot->rotationTimer().interval(), 15000);
  // With two custom ads a draw of 0.99 lands on the second, and the draw of 0.0 below lands on the
  // first.
  EXPECT_EQ(w.slot->currentAd()->id, 2);
  // The row is of the HTML type, but its snippet is a JSON list of texts, so the slot shows it as
  // a text strip.
  EXPECT_NE(dynamic_cast<TextAdStrip*>(w.slot->adView()), nullptr);
  w.draw = 0.0;
  w.slot->pickNext();
  EXPECT_EQ(w.slot->currentAd()->id, 1);

  SlotWorld empty;
  // The request for the ads fails in this world. start() still waits for loading to end, so a
  // failed load must clear the loading state as well.
  empty.harness.failNext("/rest/v1/ads", local::FaultRule::Action::respond, -1, 500);
  empty.start();
  EXPECT_FALSE(empty.slot->currentAd().has_value());
  EXPECT_FALSE(empty.slot->rotationTimer().isActive());
}

TEST(HtmlAdView, AsksOnlyForHttpsPicturesAndRendersWithoutScripts) {
  HtmlAdView view(R"(<img src="http://example.org/a.png"><img src="https://example.org/b.png"><script>x()</script><b>Sale</b>)");
  view.resize(320, 50);
  view.show();
  drainEvents();
  // Compares the whole list, so a request for the http picture would fail the test as much as a
  // lost https one.
  EXPECT_EQ(view.requestedPictures(), QStringList{"https://example.org/b.png"});
  EXPECT_TRUE(view.toPlainText().contains("Sale"));
}

// The snippet stands in the middle of the strip whatever its own markup says, clear of the edges.
TEST(HtmlAdView, CentresItsTextInsideTheStrip) {
  // One snippet says nothing about alignment and the other asks for the left; both must end up
  // centred. The black font makes the text easy to find in the picture.
  for (const QString& snippet : {QStringLiteral("<b><font color=\"#000000\">Sale</font></b>"),
                                 QStringLiteral("<p align=left><font color=\"#000000\">Sale this week</font></p>")}) {
    HtmlAdView view(snippet);
    view.resize(320, 50);
    view.show();
    drainEvents();
    const QImage shot = view.grab().toImage();
    // Grows into the bounding box of all dark pixels. It starts as a null rectangle, which Qt
    // ignores in a union, so the first dark pixel alone sets the box.
    QRect ink;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x)
        if (qGray(shot.pixel(x, y)) < 96) ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty()) << snippet.toStdString();
    // In a picture 320 by 50 pixels the centre of the text may lie from 157 to 163 across and from
    // 21 to 29 down.
    EXPECT_NEAR(ink.center().x(), shot.width() / 2.0, 3) << snippet.toStdString();
    EXPECT_NEAR(ink.center().y(), shot.height() / 2.0, 4) << snippet.toStdString();
    EXPECT_GE(ink.left(), 8);
  }
}

// Draws one sample of each banner view to a picture. This body compares no pixels itself.
TEST(BannerViews, Render) {
  Ad image = Ad::fromJson(Json{{"id", 1}, {"ad_type", "manual_image"}, {"title", "Spring offer"},
                              {"description", "Ten percent off the first month"}, {"cta_text", "Open"}}).value();
  ImageBannerView banner(image);
  banner.resize(400, 50);
  renderToPng(&banner, "banner-image", Qt::white);
  TextAdStrip strip(std::vector<AdTextItem>{{{"text", "Rent reminders made easy"}, {"color", "#1E88E5"}}});
  renderToPng(&strip, "banner-text", Qt::white);
  HtmlAdView html("<p align=center><b>Sale</b> this week</p>");
  html.resize(320, 50);
  renderToPng(&html, "banner-html", Qt::white);
}

}  // namespace
}  // namespace tenvora::test
