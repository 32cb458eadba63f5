#include "core/ui/cards/MarkdownAssetView.h"

#include <QFile>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {
namespace {

int& markdownReadCount() {
  static int reads = 0;
  return reads;
}

// Heading sizes and weights of levels 1 to 3; everything else keeps the renderer's look.
void styleMarkdownHeading(QTextCursor& cursor, int level) {
  static const qreal sizes[] = {28, 22, 16};
  static const int weights[] = {700, 700, 600};
  QTextCharFormat f;
  f.setFontPointSize(sizes[level - 1] * 0.75);  // pixels to points at 96 dpi
  f.setFontWeight(weights[level - 1]);
  f.setForeground(theme().onSurface);
  cursor.mergeCharFormat(f);
}

}  // namespace

Result<QString> MarkdownAssetView::loadAsset(const QString& assetPath) {
  static QHash<QString, Result<QString>> cache;
  if (auto it = cache.find(assetPath); it != cache.end()) return it.value();
  ++markdownReadCount();
  QFile file(assetPath);
  Result<QString> outcome = file.open(QIODevice::ReadOnly)
                                ? Result<QString>(QString::fromUtf8(file.readAll()))
                                : Result<QString>(Failure::cache("Unable to load asset: " + assetPath.toStdString()));
  cache.insert(assetPath, outcome);
  return outcome;
}

QString MarkdownAssetView::assetText(const QString& assetPath) {
  const auto text = loadAsset(assetPath);
  return text.ok() ? text.value() : QString();
}

int MarkdownAssetView::bundleReads() { return markdownReadCount(); }

MarkdownAssetView::MarkdownAssetView(const QString& assetPath, std::function<void(const QUrl&)> onLink,
                                     QWidget* parent)
    : QTextBrowser(parent), path_(assetPath) {
  setOpenLinks(false);
  setFrameShape(QFrame::NoFrame);
  setFont(textFont(TextRole::bodyLarge));
  render();
  connect(&UiTheme::instance(), &UiTheme::changed, this, [this] { render(); });
  connect(this, &QTextBrowser::anchorClicked, this, [onLink](const QUrl& url) {
    if (onLink && !url.isEmpty()) onLink(url);
  });
}

void MarkdownAssetView::render() {
  const auto text = loadAsset(path_);
  error_ = !text.ok();
  if (error_) {
    document()->clear();
    QTextCursor cursor(document());
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignCenter);
    centred.setTopMargin(16);
    cursor.setBlockFormat(centred);
    QTextCharFormat f;
    f.setForeground(theme().error);
    cursor.insertText(QStringLiteral("Error loading content: ") + QString::fromStdString(text.failure().message), f);
    return;
  }
  // Markdown from our own bundle; raw HTML inside it is not interpreted.
  document()->setMarkdown(text.value(), QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                                          QTextDocument::MarkdownNoHTML));
  const QColor body = withOpacity(theme().onSurface, 0.8);
  const QColor codeFill = theme().dark ? QColor("#555555") : QColor("#EFF1F3");
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    QTextCursor cursor(block);
    cursor.select(QTextCursor::BlockUnderCursor);
    QTextBlockFormat bf = block.blockFormat();
    const int level = bf.headingLevel();
    if (level >= 1 && level <= 3) {
      styleMarkdownHeading(cursor, level);
      continue;
    }
    if (bf.hasProperty(QTextFormat::BlockCodeFence) || bf.nonBreakableLines()) {
      bf.setBackground(codeFill);
      bf.setTopMargin(8);
      bf.setBottomMargin(8);
      bf.setLeftMargin(16);
      QTextCursor(block).setBlockFormat(bf);
      QTextCharFormat code;
      code.setFontPointSize(16 * 0.75);
      code.setForeground(theme().onSurface);
      cursor.mergeCharFormat(code);
      continue;
    }
    bf.setLineHeight(160, QTextBlockFormat::ProportionalHeight);
    QTextCursor(block).setBlockFormat(bf);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      QTextCursor part(document());
      part.setPosition(fragment.position());
      part.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
      QTextCharFormat f;
      if (fragment.charFormat().isAnchor()) {
        f.setForeground(theme().primary);
        f.setFontUnderline(true);
      } else {
        f.setForeground(body);
      }
      part.mergeCharFormat(f);
    }
  }
}

}  // namespace tenvora
