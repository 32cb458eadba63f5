#pragma once
#include <QTextBrowser>

#include <functional>

#include "core/foundation/Broadcast.h"
#include "core/foundation/Result.h"

namespace tenvora {

// Shows a bundled markdown text in the theme's styles; each asset is read once per process (its
// outcome is kept, a failure too). A document that cannot be read shows "Error loading content: "
// and the error in the error colour. Links go to onLink.
class MarkdownAssetView : public QTextBrowser {
  Q_OBJECT
 public:
  explicit MarkdownAssetView(const QString& assetPath, std::function<void(const QUrl&)> onLink = {},
                             QWidget* parent = nullptr);
  // The outcome of reading an asset, through the process-wide cache.
  static Result<QString> loadAsset(const QString& assetPath);
  // The text of an asset; empty when it cannot be read.
  static QString assetText(const QString& assetPath);
  // How many times assets were read from the bundle (the cache answers the rest).
  static int bundleReads();

  bool showsError() const { return error_; }

 private:
  void render();
  QString path_;
  bool error_ = false;
  Subscription themeSubscription_;
};

}  // namespace tenvora
