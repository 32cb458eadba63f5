/*
 * Gets a language's code from its enum name and builds the Qt locale from that same code.
 */
#include "core/l10n/AppLocales.h"

namespace tenvora {

QString appLocaleCode(AppLocale locale) {
  const auto name = enumName(locale);
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

QLocale toolkitLocale(AppLocale locale) { return QLocale(appLocaleCode(locale)); }

}  // namespace tenvora
