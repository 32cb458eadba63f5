#include "features/ads/presentation/BannerAdViews.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTimer>

#include <cmath>

#include "core/foundation/AppLog.h"
#include "core/ui/images/NetworkImages.h"
#include "core/ui/links/LinkOpeners.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {
namespace {
constexpr int kHtmlAdInset = 8;  // the snippet keeps clear of the banner's rounded edges
}  // namespace

ImageBannerView::ImageBannerView(Ad ad, QWidget* parent) : QWidget(parent), ad_(std::move(ad)) {
  setCursor(Qt::PointingHandCursor);
  setMinimumHeight(50);
  if (ad_.imageUrl) {
    QPointer<ImageBannerView> self(this);
    // The lambda captures nothing and takes its data as parameters, which are copied into the
    // coroutine. Captures would be gone once this temporary lambda is destroyed, while the load is
    // still running.
    [](QPointer<ImageBannerView> view, QString url) -> QCoro::Task<> {
      auto loaded = co_await NetworkImages::instance().load(url);
      if (view && loaded.ok()) {
        view->picture_ = loaded.value();
        view->update();
      }
    }(self, QString::fromStdString(*ad_.imageUrl));
  }
}

void ImageBannerView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect()), 12, 12);
  p.setClipPath(clip);
  p.fillRect(rect(), theme().primary);
  if (!picture_.isNull()) {
    // Scaled to cover the banner, then centred, with the rounded clip cutting off the excess. A
    // 100x100 picture in a 320x50 banner becomes 320x320 and is drawn from y = -135. The dark
    // layer over it keeps the white text readable.
    const QImage scaled = picture_.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    p.drawImage(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
    p.fillRect(rect(), QColor(0, 0, 0, 110));
  }
  // The chip is laid out from the right edge first, because its width decides what is left for the
  // texts. At width 320 with a label 60 wide, the chip is 80 wide and starts at 228, so the texts
  // get 208; without a chip they get 296.
  int right = width() - 12;
  if (ad_.ctaText) {
    const QString cta = QString::fromStdString(*ad_.ctaText);
    p.setFont(appFont(12, 700));
    const int w = p.fontMetrics().horizontalAdvance(cta) + 20;
    const QRectF chip(right - w, (height() - 26) / 2.0, w, 26);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(chip, 13, 13);
    p.setPen(theme().primary);
    p.drawText(chip, Qt::AlignCenter, cta);
    right = int(chip.left()) - 8;
  }
  p.setPen(Qt::white);
  const int textWidth = std::max(0, right - 12);
  if (ad_.title) {
    p.setFont(appFont(14, 700));
    p.drawText(QRect(12, 6, textWidth, 20), Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(QString::fromStdString(*ad_.title), Qt::ElideRight, textWidth));
  }
  if (ad_.description) {
    p.setFont(appFont(12));
    p.drawText(QRect(12, 26, textWidth, 18), Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(QString::fromStdString(*ad_.description), Qt::ElideRight, textWidth));
  }
}

void ImageBannerView::mouseReleaseEvent(QMouseEvent*) {
  const std::optional<QString> url =
      ad_.clickUrl ? std::optional<QString>(QString::fromStdString(*ad_.clickUrl)) : std::nullopt;
  (void)openAdClickUrl(url, {});
}

AdMobBannerStub::AdMobBannerStub(QString unitId, std::function<void()> onFailed, QWidget* parent)
    : QWidget(parent), unitId_(std::move(unitId)), onFailed_(std::move(onFailed)) {
  // Takes no height of its own. The failure is reported later, not from this constructor, so that
  // the slot has stored the view before it is told to replace it.
  setFixedHeight(0);
  failSoon();
}

void AdMobBannerStub::setUnitId(const QString& unitId) {
  if (unitId == unitId_) return;
  unitId_ = unitId;
  failSoon();
}

void AdMobBannerStub::failSoon() {
  consoleLine("AdMob is not supported on this platform (windows). Triggering failure callback.");
  // The callback runs only if the stub still exists when the event loop gets to it, and an empty
  // callback is skipped.
  QPointer<AdMobBannerStub> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self && self->onFailed_) self->onFailed_();
  });
}

// "#FF8800" is padded to FFFF8800 and is opaque; "#80FF8800" has an opacity of 128 out of 255.
// Other lengths, such as "#FFF", give no colour.
std::optional<QColor> TextAdStrip::parseColor(const std::string& text) {
  QString hex = QString::fromStdString(text);
  if (hex.startsWith('#')) hex.remove(0, 1);
  if (hex.size() == 6) hex.prepend("FF");
  bool ok = false;
  const quint32 value = hex.toUInt(&ok, 16);
  if (!ok || hex.size() != 8) return std::nullopt;
  // fromRgba keeps the opacity, which the plain QColor constructor for such a number would ignore.
  return QColor::fromRgba(value);
}

TextAdStrip::TextAdStrip(std::vector<AdTextItem> items, QWidget* parent) : QWidget(parent), items_(std::move(items)) {
  setFixedSize(320, 50);
  setCursor(Qt::PointingHandCursor);
  if (!items_.empty()) last_ = currentColor();
  fade_.setDuration(kFadeMs);
  fade_.setEasingCurve(QEasingCurve::InOutCubic);
  // Each animation step asks for a repaint, and paintEvent reads the blended colour from the
  // animation itself.
  connect(&fade_, &QVariantAnimation::valueChanged, this, [this] { update(); });
  ticker_.setInterval(kIntervalMs);
  connect(&ticker_, &QTimer::timeout, this, [this] { advance(); });
  ticker_.start();
}

QColor TextAdStrip::currentColor() const {
  if (items_.empty()) return Qt::transparent;
  const auto& item = items_[size_t(index_)];
  const auto it = item.find("color");
  // An unreadable colour falls back to black, like a missing one.
  return parseColor(it == item.end() ? "#000000" : it->second).value_or(QColor(Qt::black));
}

QString TextAdStrip::currentText() const {
  if (items_.empty()) return {};
  const auto& item = items_[size_t(index_)];
  const auto it = item.find("text");
  return it == item.end() ? QString() : QString::fromStdString(it->second);
}

// Moves to the next item, wrapping at the end: with three items 0, 1, 2, 0. The text changes at
// once and only the background fades.
void TextAdStrip::advance() {
  if (items_.empty()) return;
  // Must be read before index_ moves, as currentColor answers for the current item.
  const QColor from = currentColor();
  index_ = (index_ + 1) % int(items_.size());
  last_ = from;
  fade_.stop();
  fade_.setStartValue(from);
  fade_.setEndValue(currentColor());
  fade_.start();
  update();
}

// Opens the link of the item on display at the moment of the click; an item without a link, or
// with an empty one, does nothing.
void TextAdStrip::openItemUrl() {
  if (items_.empty()) return;
  const auto& item = items_[size_t(index_)];
  const auto it = item.find("url");
  if (it == item.end() || it->second.empty()) return;
  (void)openTextAdUrl(QString::fromStdString(it->second));
}

void TextAdStrip::paintEvent(QPaintEvent*) {
  if (items_.empty()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Outside a fade the item's own colour is used, which also covers the first item, shown before
  // any fade has run.
  const QColor fill = fade_.state() == QAbstractAnimation::Running ? fade_.currentValue().value<QColor>() : currentColor();
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(rect()), 4, 4);
  p.setPen(Qt::white);
  p.setFont(appFont(14, 700));
  p.drawText(rect(), Qt::AlignCenter, p.fontMetrics().elidedText(currentText(), Qt::ElideRight, width() - 16));
}

void TextAdStrip::mouseReleaseEvent(QMouseEvent*) { openItemUrl(); }

// With link opening switched off, the browser doesn't navigate by itself and clicks arrive as
// anchorClicked, where schemes that don't begin with "http" are ignored.
HtmlAdView::HtmlAdView(const QString& html, QWidget* parent) : QTextBrowser(parent) {
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFixedHeight(50);
  connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
    if (url.scheme().startsWith("http")) (void)openTextAdUrl(url.toString());
  });
  setHtml(html);
  // Follows setHtml, which replaces the content and its block formats. Merging sets the alignment
  // and leaves the snippet's other block properties alone.
  QTextCursor all(document());
  all.select(QTextCursor::Document);
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  all.mergeBlockFormat(centred);
  document()->setDocumentMargin(0);
  // A picture that arrives later can change the document's height, so the content is centred again
  // then.
  connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
          [this] { centreContent(); });
  centreContent();
}

void HtmlAdView::resizeEvent(QResizeEvent* event) {
  QTextBrowser::resizeEvent(event);
  centreContent();
}

void HtmlAdView::centreContent() {
  // Rounded up so that a fractional height isn't cut. Content 20 high in the 50 high view gets a
  // top margin of 15; content taller than the view starts at 0 and is cut off at the bottom.
  const int contentHeight = int(std::ceil(document()->size().height()));
  const int top = std::max(0, (height() - contentHeight) / 2);
  const QMargins wanted(kHtmlAdInset, top, kHtmlAdInset, 0);
  // New margins resize the viewport, which can lay out the document and lead back here. Setting
  // them only when they differ ends that cycle.
  if (viewportMargins() != wanted) setViewportMargins(wanted);
}

// Answers with nothing at once and starts the load in the background. Resources that aren't
// images, and addresses that aren't https, are never requested.
QVariant HtmlAdView::loadResource(int type, const QUrl& name) {
  if (type != QTextDocument::ImageResource || name.scheme() != "https") return {};
  const QString url = name.toString();
  // Layout can ask for the same picture repeatedly. Each address is requested once, so a failed
  // load isn't retried by this view.
  if (!requested_.contains(url)) {
    requested_ << url;
    QPointer<HtmlAdView> self(this);
    [](QPointer<HtmlAdView> view, QUrl address) -> QCoro::Task<> {
      auto loaded = co_await NetworkImages::instance().load(address.toString());
      if (!view || !loaded.ok()) co_return;
      // Stored in the document, the picture is found there by the next layout; marking the whole
      // text dirty triggers that layout, so the picture gets its real size.
      view->document()->addResource(QTextDocument::ImageResource, address, loaded.value());
      view->document()->markContentsDirty(0, view->document()->characterCount());
      view->viewport()->update();
    }(self, name);
  }
  return {};
}

}  // namespace tenvora
