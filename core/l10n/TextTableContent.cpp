/*
 * Reads the compiled-in language tables and parses them into maps from key to text. Each content
 * function loads its resource on the first call and hands out the same shared map afterwards. A
 * table that cannot be opened or parsed is logged and becomes an empty map, which is then kept for
 * the process too.
 */
#include "core/l10n/TextTableContent.h"

#include <QFile>
#include <atomic>
#include <mutex>

#include "core/foundation/AppLog.h"

// Resources of a static library are only linked in when something references their initialiser.
static void initTextTableResources() { Q_INIT_RESOURCE(l10n); }

namespace tenvora {
namespace {

// Reads left to right and consumes both characters of a known escape, so an escaped backslash
// followed by n gives a backslash and an n, not a line break. An unknown escape or a lone
// backslash at the end stays as written.
QString unescape(QStringView text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\\' && i + 1 < text.size()) {
      const QChar next = text[i + 1];
      if (next == u'n') { out += u'\n'; ++i; continue; }
      if (next == u'\\') { out += u'\\'; ++i; continue; }
    }
    out += c;
  }
  return out;
}

std::shared_ptr<const TextEntries> loadResource(const QString& path) {
  static std::once_flag resources;
  std::call_once(resources, initTextTableResources);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    appLog("Text table missing: " + path.toStdString(), LogLevel::error);
    return std::make_shared<const TextEntries>();
  }
  auto parsed = parseTextEntries(file.readAll());
  if (!parsed) {
    appLog("Text table " + path.toStdString() + " unreadable: " + parsed.failure().message, LogLevel::error);
    return std::make_shared<const TextEntries>();
  }
  return std::make_shared<const TextEntries>(std::move(parsed).value());
}

std::atomic<bool> amharicLoaded{false};

}  // namespace

Result<TextEntries> parseTextEntries(const QByteArray& data) {
  TextEntries entries;
  const QString text = QString::fromUtf8(data);
  const auto lines = QStringView(text).split(u'\n');
  int number = 0;
  for (auto line : lines) {
    ++number;
    // With CRLF line ends the CR would otherwise stay at the end of the text.
    if (line.endsWith(u'\r')) line.chop(1);
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const auto tab = line.indexOf(u'\t');
    // indexOf gives -1 without a tab and 0 for an empty key, so one test catches both. Further
    // tabs belong to the text.
    if (tab <= 0) return Failure::cache("line " + std::to_string(number) + " has no key and tab");
    const QString key = line.left(tab).toString();
    // A repeated key keeps its first text: one slip in a table must not blank every other text.
    if (entries.contains(key)) {
      appLog("Text table line " + std::to_string(number) + " repeats key " + key.toStdString() + "; the first text is kept",
             LogLevel::warning);
      continue;
    }
    entries.insert(key, unescape(line.mid(tab + 1)));
  }
  return entries;
}

std::shared_ptr<const TextEntries> englishContent() {
  static const auto content = loadResource(QStringLiteral(":/l10n/en.tsv"));
  return content;
}

std::shared_ptr<const TextEntries> amharicContent() {
  static const auto content = [] {
    auto loaded = loadResource(QStringLiteral(":/l10n/am.tsv"));
    // Set after the load, even when that gave an empty map.
    amharicLoaded = true;
    return loaded;
  }();
  return content;
}

bool amharicContentLoaded() { return amharicLoaded; }

}  // namespace tenvora
