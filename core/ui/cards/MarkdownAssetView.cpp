#include "core/ui/cards/MarkdownAssetView.h"

#include <QFile>
#include <QHash>

#include "core/ui/theme/Fonts.h"

namespace tenvora {

QString MarkdownAssetView::assetText(const QString& assetPath) {
  static QHash<QString, QString> cache;
  if (auto it = cache.find(assetPath); it != cache.end()) return it.value();
  QFile file(assetPath);
  const QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  cache.insert(assetPath, text);
  return text;
}

MarkdownAssetView::MarkdownAssetView(const QString& assetPath, std::function<void(const QUrl&)> onLink,
                                     QWidget* parent)
    : QTextBrowser(parent) {
  setOpenLinks(false);
  setFrameShape(QFrame::NoFrame);
  setFont(textFont(TextRole::bodyMedium));
  // Markdown from our own bundle; raw HTML inside it is not interpreted.
  document()->setMarkdown(assetText(assetPath),
                          QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                          QTextDocument::MarkdownNoHTML));
  connect(this, &QTextBrowser::anchorClicked, this, [onLink](const QUrl& url) {
    if (onLink) onLink(url);
  });
}

}  // namespace tenvora
