/*
 * Loads the banner ads, splits them into network and custom ads, and shows one at a time. loadAds
 * fills the two lists and starts the rotation timer; each tick runs pickNext, which draws an ad
 * and passes it to setCurrent, which in turn has buildAdView create the widget. A widget that
 * can't show its ad leads back to onAdFailed, which disables the id and chooses another ad.
 * Failures found while a view is being built are reported through the event loop, so setCurrent
 * finishes before it can be entered again.
 */
#include "features/ads/presentation/BannerAdSlot.h"

#include <QRegularExpression>
#include <QStackedLayout>

#include "core/foundation/AppLog.h"
#include "core/ui/widgets/LoadingAnimation.h"
#include "features/ads/presentation/BannerAdViews.h"

namespace tenvora {
namespace {

// Flattens each element to text: null becomes "", and a number such as 5 becomes "5". An element
// that isn't an object still yields an item, an empty one, so positions match the list.
std::vector<AdTextItem> textItemsOf(const Json& list) {
  std::vector<AdTextItem> items;
  for (const Json& element : list) {
    AdTextItem item;
    if (element.is_object())
      for (auto it = element.begin(); it != element.end(); ++it)
        item[it.key()] = it.value().is_null() ? "" : it.value().is_string() ? it.value().get<std::string>() : it.value().dump();
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace

BannerAdSlot::BannerAdSlot(std::shared_ptr<AdDataSource> source, std::function<double()> random, bool hasAdNetwork,
                           QWidget* parent)
    : QWidget(parent), source_(std::move(source)), random_(std::move(random)), hasAdNetwork_(hasAdNetwork) {
  setFixedHeight(kBannerHeight);
  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  loadingView_ = new LoadingAnimation(140);
  stack_->addWidget(loadingView_);
  connect(&rotation_, &QTimer::timeout, this, [this] { pickNext(); });
  (void)loadAds();
}

QCoro::Task<> BannerAdSlot::loadAds() {
  // The widget may be deleted while the ads are on their way; the guard is checked right after the
  // wait, before any member is used.
  QPointer<BannerAdSlot> self(this);
  isLoading_ = true;
  auto ads = co_await source_->getBannerAds();
  if (!self) co_return;
  sdkAds_.clear();
  customAds_.clear();
  for (const Ad& ad : ads) {
    const Ad expanded = expandTextItems(ad);
    if (expanded.type == AdType::admobSdk && !hasAdNetwork_) continue;  // nothing here could ever load it
    (expanded.type == AdType::admobSdk ? sdkAds_ : customAds_).push_back(expanded);
  }
  consoleLine("Banner: " + std::to_string(sdkAds_.size()) + " AdMob ads, " + std::to_string(customAds_.size()) +
              " custom ads");
  isLoading_ = false;
  pickNext();
  startRotation();
}

// Custom ads alone change every 15 seconds, a mix every 30. With network ads alone, or no ads, the
// timer isn't started here.
void BannerAdSlot::startRotation() {
  if (!customAds_.empty() && sdkAds_.empty()) rotation_.start(std::chrono::duration_cast<std::chrono::milliseconds>(kCustomRotation));
  else if (!customAds_.empty() && !sdkAds_.empty())
    rotation_.start(std::chrono::duration_cast<std::chrono::milliseconds>(kMixedRotation));
}

void BannerAdSlot::pickNext() {
  const std::vector<Ad>* list = nullptr;
  // In a mix, about 70% of draws go to the network ads. Without a random source the number is 0.0,
  // which selects them too.
  if (!sdkAds_.empty() && !customAds_.empty()) list = (random_ ? random_() : 0.0) < 0.7 ? &sdkAds_ : &customAds_;
  else if (!sdkAds_.empty()) list = &sdkAds_;
  else if (!customAds_.empty()) list = &customAds_;
  if (!list) {
    setCurrent(std::nullopt);
    return;
  }
  // Each enabled ad enters the pool once per unit of weight. Weights 1 and 3 give the pool A, B,
  // B, B; a draw of 0.5 gives index 2 and so B, while a draw below 0.25 gives A. An ad without an
  // id can't be disabled and so stays in the draw.
  std::vector<const Ad*> pool;
  for (const Ad& ad : *list) {
    if (ad.id && disabledIds_.count(*ad.id)) continue;
    for (std::int64_t i = 0; i < ad.drawWeight(); ++i) pool.push_back(&ad);
  }
  if (pool.empty()) {
    setCurrent(std::nullopt);
    return;
  }
  // The clamps keep the index inside the pool even if the source returns a negative number or 1.0,
  // which would otherwise point one past the end.
  const double r = random_ ? random_() : 0.0;
  setCurrent(*pool[std::min(pool.size() - 1, size_t(std::max(0.0, r) * double(pool.size())))]);
}

void BannerAdSlot::onAdFailed(const Ad& ad) {
  if (!ad.id) return;
  const std::int64_t id = *ad.id;
  consoleLine("Banner: Ad #" + std::to_string(id) + " (" + adTypeName(ad.type) + ") failed");
  // Disabled before the next pick, so that pickNext can't draw the same ad again. A failed network
  // ad instead gives way directly to the first custom ad, without a draw.
  disabledIds_.insert(id);
  if (ad.type == AdType::admobSdk && !customAds_.empty()) setCurrent(customAds_.front());
  else pickNext();
  // Each failed ad comes back on its own timer.
  auto timer = std::make_unique<QTimer>();
  timer->setSingleShot(true);
  timer->setInterval(std::chrono::duration_cast<std::chrono::milliseconds>(kAdReEnable));
  // A re-enabled ad is drawn at once only if the slot is empty; otherwise the ad on display stays.
  connect(timer.get(), &QTimer::timeout, this, [this, id] {
    consoleLine("Banner: Re-enabling Ad #" + std::to_string(id));
    disabledIds_.erase(id);
    if (!currentAd_) pickNext();
    // Erasing the entry destroys the timer whose signal is being handled here, so it is put off to
    // the event loop.
    QTimer::singleShot(0, this, [this, id] { reEnable_.erase(id); });
  });
  timer->start();
  // The map owns the timer, which has no parent. A further failure of the same id replaces the
  // entry, destroying the earlier timer and starting the wait anew.
  reEnable_[id] = std::move(timer);
}

QTimer* BannerAdSlot::reEnableTimer(std::int64_t id) {
  const auto it = reEnable_.find(id);
  return it == reEnable_.end() ? nullptr : it->second.get();
}

void BannerAdSlot::setCurrent(std::optional<Ad> ad) {
  // Compared before currentAd_ is overwritten. When the same ad is drawn again its view is kept,
  // so a text strip continues where it was instead of restarting.
  const bool same = ad && currentAd_ && ad->id == currentAd_->id && ad->type == currentAd_->type && view_;
  currentAd_ = std::move(ad);
  if (same) return;
  if (view_) {
    stack_->removeWidget(view_);
    // deleteLater, not delete: this can run inside the old view's own failure callback, and that
    // callback also holds the ad being handled.
    view_->deleteLater();
    view_ = nullptr;
  }
  QWidget* next = currentAd_ ? buildAdView(*currentAd_) : new QWidget;
  // Without an ad the strip collapses to height 0, with an empty widget standing in as the view.
  setFixedHeight(currentAd_ ? kBannerHeight : 0);
  view_ = next;
  stack_->addWidget(next);
  stack_->setCurrentWidget(next);
}

// Returns a widget in all cases, so setCurrent needs no null check. Types without a case get an
// empty widget and report no failure.
QWidget* BannerAdSlot::buildAdView(const Ad& ad) {
  try {
    switch (ad.type) {
      case AdType::manualImage: return new ImageBannerView(ad);
      case AdType::admobSdk:
        return new AdMobBannerStub(QString::fromStdString(ad.adUnitId.value_or("")), [this, ad] { onAdFailed(ad); });
      case AdType::webviewHtml: {
        // Expanded text items take precedence over the raw snippet; a snippet that is missing or
        // blank counts as a failed ad.
        if (ad.textItems) return new TextAdStrip(*ad.textItems);
        if (ad.htmlSnippet && !QString::fromStdString(*ad.htmlSnippet).trimmed().isEmpty())
          return new HtmlAdView(QString::fromStdString(*ad.htmlSnippet));
        // Deferred because setCurrent is still waiting for this widget. The ad is captured by
        // value, as currentAd_ may hold another one by the time this runs.
        QTimer::singleShot(0, this, [this, ad] { onAdFailed(ad); });
        return new QWidget;
      }
      default: return new QWidget;
    }
  } catch (const std::exception& error) {
    consoleLine(std::string("Banner: Error building ad widget: ") + error.what());
    QTimer::singleShot(0, this, [this, ad] { onAdFailed(ad); });
    return new QWidget;
  }
}

// Tries a snippet starting with '[' as a JSON list, then the legacy form, and otherwise returns
// the ad unchanged to be shown as HTML. For example, [{"text":"Hi"}] becomes a strip with one
// item.
Ad BannerAdSlot::expandTextItems(const Ad& ad) {
  if (ad.type != AdType::webviewHtml || !ad.htmlSnippet || ad.htmlSnippet->empty()) return ad;
  const std::string trimmed = QString::fromStdString(*ad.htmlSnippet).trimmed().toStdString();
  if (!trimmed.empty() && trimmed.front() == '[') {
    try {
      const Json list = Json::parse(trimmed);
      if (!list.is_array()) throw std::runtime_error("not a list");
      auto items = textItemsOf(list);
      // Only the first item is checked for "text". A list that is empty or lacks it falls through
      // to the legacy parser, just like one that doesn't parse.
      if (!items.empty() && items.front().count("text")) return ad.withTextItems(std::move(items));
    } catch (const std::exception& error) {
      consoleLine(std::string("JSON parse failed, trying legacy parser: ") + error.what());
    }
  }
  if (auto legacy = parseLegacyTextItems(*ad.htmlSnippet); legacy && !legacy->empty())
    return ad.withTextItems(std::move(*legacy));
  return ad;
}

// Finds a script assignment to ads and rewrites its array into JSON. From ads =
// [{'text':'Hi','color':'#000000'},]; it captures the brackets, turns the single quotes into
// double ones and drops the comma before the closing bracket. Keys must already be quoted, or the
// parse fails and there is no result.
std::optional<std::vector<AdTextItem>> BannerAdSlot::parseLegacyTextItems(const std::string& snippet) {
  try {
    static const QRegularExpression array(QStringLiteral(R"(ads\s*=\s*(\[[\s\S]*?\])\s*;)"),
                                          QRegularExpression::MultilineOption);
    const auto match = array.match(QString::fromStdString(snippet));
    if (!match.hasMatch()) return std::nullopt;
    QString text = match.captured(1);
    text.replace('\'', '"');
    static const QRegularExpression trailing(QStringLiteral(R"(,\s*([\]}]))"));
    text.replace(trailing, QStringLiteral("\\1"));
    const Json list = Json::parse(text.toStdString());
    if (!list.is_array()) throw std::runtime_error("not a list");
    auto items = textItemsOf(list);
    // Stricter than the plain JSON path: one item without "text" or "color" rejects the whole
    // list. An empty list passes here and is turned down by the caller.
    for (const AdTextItem& item : items)
      if (!item.count("text") || !item.count("color")) return std::nullopt;
    return items;
  } catch (const std::exception&) {
    consoleLine("Banner: Legacy HTML/JS parsing failed");
    return std::nullopt;
  }
}

}  // namespace tenvora
