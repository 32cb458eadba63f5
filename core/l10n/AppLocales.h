#pragma once
#include <QLocale>
#include <QString>
#include <vector>

#include "core/foundation/Enums.h"

namespace tenvora {

// "en" or "am": the language code alone, no script or country.
QString appLocaleCode(AppLocale locale);
// The toolkit locale for a language, built from the language code alone.
QLocale toolkitLocale(AppLocale locale);

struct LocaleCatalog {
  AppLocale baseLocale = AppLocale::en;
  std::vector<AppLocale> supportedLocales{AppLocale::en, AppLocale::am};
};

}  // namespace tenvora
