#include <gtest/gtest.h>

#include "tests/core/l10n/PrintQString.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "core/l10n/TextTable.h"

using namespace tenvora;

namespace {

QSet<QString> placeholdersOf(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral("\\{[A-Za-z0-9]+\\}"));
  QSet<QString> found;
  for (const auto& match : pattern.globalMatch(text)) found.insert(match.captured());
  return found;
}

QStringList sorted(QSet<QString> set) {
  QStringList list = set.values();
  list.sort();
  return list;
}

// The keys of a table file as written, repeats included.
QStringList writtenKeys(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringList keys;
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (line.isEmpty() || line.startsWith('#')) continue;
    const auto tab = line.indexOf('\t');
    if (tab > 0) keys << QString::fromUtf8(line.left(tab));
  }
  return keys;
}

// Every literal key the sources hand to a lookup or to a text of the kit, with the file it is in.
QMap<QString, QString> literalKeysOfTheSources() {
  static const QRegularExpression call(QStringLiteral(
      R"re((?<![\w.>])(?:translate|uiText|resolveTranslation|setTextKey|UiString|UiString::key)\(\s*(?:QStringLiteral\()?"([A-Za-z][A-Za-z0-9_]*)")re"));
  // A text option of the kit given a literal (".label = "save"") is a key too; fixed texts go in as
  // UiString::plain.
  static const QRegularExpression option(QStringLiteral(
      R"re(\.(?:title|titleKey|subtitle|description|tooltip|hint|hintKey|text|label|message|confirmLabel|cancelLabel|suffixText)\s*=\s*(?:UiString\(\s*)?(?:QStringLiteral\()?"([A-Za-z][A-Za-z0-9_]*)")re"));
  QMap<QString, QString> keys;
  for (const char* folder : {"app", "core", "features"}) {
    QDirIterator it(QStringLiteral(TENVORA_SOURCE_DIR "/") + folder, {"*.cpp", "*.h"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly)) continue;
      const QString text = QString::fromUtf8(file.readAll());
      for (const auto* pattern : {&call, &option})
        for (const auto& match : pattern->globalMatch(text)) keys.insert(match.captured(1), path.mid(path.lastIndexOf('/') + 1));
    }
  }
  return keys;
}

// The two tables are whole: one key set, the same placeholders (but the two the Amharic table
// drops), no key written twice, and a text for every key the sources ask for.
TEST(TableChecks, TablesAreWholeAndCoverEveryKeyTheSourcesAskFor) {
  const EnglishTranslations en;
  const AmharicTranslations am;
  const QStringList enKeys = en.keys(), amKeys = am.keys();
  const QSet<QString> enSet(enKeys.begin(), enKeys.end()), amSet(amKeys.begin(), amKeys.end());
  EXPECT_EQ(sorted(enSet - amSet), QStringList()) << "only in English";
  EXPECT_EQ(sorted(amSet - enSet), QStringList()) << "only in Amharic";

  const QMap<QString, QSet<QString>> dropped{{"error", {"{0}"}}, {"waitToRecordAnotherPayment", {"{pluralSuffix}"}}};
  for (const QString& key : enKeys) {
    if (!amSet.contains(key)) continue;
    const QSet<QString> english = placeholdersOf(*en[key]) - dropped.value(key);
    EXPECT_EQ(sorted(placeholdersOf(*am[key])), sorted(english)) << key.toStdString();
  }

  for (const char* path : {":/l10n/en.tsv", ":/l10n/am.tsv"}) {
    const QStringList written = writtenKeys(QString::fromLatin1(path));
    ASSERT_FALSE(written.isEmpty()) << path;
    QSet<QString> seen, repeated;
    for (const QString& key : written) {
      if (seen.contains(key)) repeated.insert(key);
      seen.insert(key);
    }
    EXPECT_EQ(sorted(repeated), QStringList()) << path;
  }

  const auto asked = literalKeysOfTheSources();
  ASSERT_GT(asked.size(), 100);
  for (auto it = asked.cbegin(); it != asked.cend(); ++it) {
    EXPECT_TRUE(en[it.key()].has_value()) << it.key().toStdString() << " (" << it.value().toStdString() << ") has no English text";
    EXPECT_TRUE(am[it.key()].has_value()) << it.key().toStdString() << " (" << it.value().toStdString() << ") has no Amharic text";
  }
}

}  // namespace
