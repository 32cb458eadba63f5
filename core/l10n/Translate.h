#pragma once
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

#include "core/l10n/TextTable.h"

namespace tenvora {

// The text of a key in the current language, placeholders filled (positional "{0}" first, then
// named ones such as "{tenantName}"). A key the table lacks shows as itself. An empty key or one
// holding a space is returned unchanged, so callers may pass keys and finished texts alike.
QString translate(const QString& key, const QStringList& positional = {}, const QMap<QString, QString>& named = {});

// The same lookup and filling without the pass-through of finished texts (report builders).
QString resolveTranslation(const QString& key, const QStringList& positional = {},
                           const QMap<QString, QString>& named = {});

// Told of every key a lookup did not find in the current table (none: nobody is told). Checks use it
// to catch keys that would show as themselves.
using MissedKeyRecorder = std::function<void(const QString& key)>;
void setMissedKeyRecorder(MissedKeyRecorder recorder);

// The table translate() reads from.
const TextTable& currentTranslations();

// Plain substitution: "{i}" for each index in turn, each step on the result of the one before.
QString fillPositionalArgs(QString text, const QStringList& positional);
// "{name}" for each entry in turn; names the text lacks change nothing.
QString fillNamedArgs(QString text, const QMap<QString, QString>& named);

}  // namespace tenvora
