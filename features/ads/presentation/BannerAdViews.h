#pragma once
#include <QColor>
#include <QImage>
#include <QTextBrowser>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

#include "features/ads/domain/Ad.h"

namespace tenvora {

// The image banner of a manualImage ad: its picture (https only) under a dark filter, title and
// description on one line each, the call-to-action chip; a tap opens its link.
class ImageBannerView : public QWidget {
  Q_OBJECT
 public:
  explicit ImageBannerView(Ad ad, QWidget* parent = nullptr);
  bool hasPicture() const { return !picture_.isNull(); }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  Ad ad_;
  QImage picture_;
};

// The network's banner; this platform has no ad network, so it reports a failure after its
// first frame (again when its unit id changes).
class AdMobBannerStub : public QWidget {
  Q_OBJECT
 public:
  AdMobBannerStub(QString unitId, std::function<void()> onFailed, QWidget* parent = nullptr);
  void setUnitId(const QString& unitId);

 private:
  void failSoon();
  QString unitId_;
  std::function<void()> onFailed_;
};

// A rotating strip of text items ("text", "color", "url"), each for 4 seconds.
class TextAdStrip : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kIntervalMs = 4000;
  static constexpr int kFadeMs = 500;

  explicit TextAdStrip(std::vector<AdTextItem> items, QWidget* parent = nullptr);
  int index() const { return index_; }
  QColor currentColor() const;
  QString currentText() const;
  void advance();  // one tick of the ticker
  void openItemUrl();
  QTimer& ticker() { return ticker_; }
  QSize sizeHint() const override { return {320, 50}; }

  // "#RRGGBB" is opaque, "#AARRGGBB" takes its first two digits as the opacity; none when unreadable.
  static std::optional<QColor> parseColor(const std::string& text);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  std::vector<AdTextItem> items_;
  int index_ = 0;
  QColor last_;
  QTimer ticker_;
  QVariantAnimation fade_;
};

// An HTML ad without a web engine: the snippet as rich text, no scripts; pictures only over
// https through NetworkImages, links only to the https opener.
class HtmlAdView : public QTextBrowser {
  Q_OBJECT
 public:
  explicit HtmlAdView(const QString& html, QWidget* parent = nullptr);
  // The addresses it asked NetworkImages for.
  const QStringList& requestedPictures() const { return requested_; }

 protected:
  QVariant loadResource(int type, const QUrl& name) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The snippet's blocks centred across and the whole of it centred down, inside the inset.
  void centreContent();
  QStringList requested_;
};

}  // namespace tenvora
