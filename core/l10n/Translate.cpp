/*
 * Looks a key up in the current language's table and fills the placeholders of the text found.
 * translate() lets finished texts out early and hands the rest to resolveTranslation, which
 * reports a miss and goes on with the key as the text.
 */
#include "core/l10n/Translate.h"

#include "core/l10n/LocaleController.h"

namespace tenvora {

namespace {
MissedKeyRecorder& missedKeyRecorder() {
  static MissedKeyRecorder recorder;
  return recorder;
}
}  // namespace

void setMissedKeyRecorder(MissedKeyRecorder recorder) { missedKeyRecorder() = std::move(recorder); }

const TextTable& currentTranslations() { return LocaleController::instance().currentTable(); }

QString translate(const QString& key, const QStringList& positional, const QMap<QString, QString>& named) {
  if (key.isEmpty() || key.contains(u' ')) return key;
  return resolveTranslation(key, positional, named);
}

QString resolveTranslation(const QString& key, const QStringList& positional, const QMap<QString, QString>& named) {
  auto found = currentTranslations()[key];
  if (!found && missedKeyRecorder()) missedKeyRecorder()(key);
  QString text = found ? std::move(*found) : key;
  // Placeholders are filled in a missing key as well, since the key has become the text by now.
  if (!positional.isEmpty()) text = fillPositionalArgs(std::move(text), positional);
  if (!named.isEmpty()) text = fillNamedArgs(std::move(text), named);
  return text;
}

// Values are scanned again by later steps: "{0} {1}" with the values "{1}" and "x" becomes "{1}
// {1}", then "x x".
QString fillPositionalArgs(QString text, const QStringList& positional) {
  for (qsizetype i = 0; i < positional.size(); ++i)
    text.replace(u'{' + QString::number(i) + u'}', positional[i]);
  return text;
}

QString fillNamedArgs(QString text, const QMap<QString, QString>& named) {
  for (auto it = named.cbegin(); it != named.cend(); ++it) text.replace(u'{' + it.key() + u'}', it.value());
  return text;
}

}  // namespace tenvora
