#pragma once
#include <QTextBrowser>

#include <functional>

namespace tenvora {

// Shows a bundled markdown text; each asset is read once per process. Links go to onLink.
class MarkdownAssetView : public QTextBrowser {
  Q_OBJECT
 public:
  explicit MarkdownAssetView(const QString& assetPath, std::function<void(const QUrl&)> onLink = {},
                             QWidget* parent = nullptr);
  // The text of an asset, read through the process-wide cache; empty when it cannot be read.
  static QString assetText(const QString& assetPath);
};

}  // namespace tenvora
