/*
 * Wraps a shared map of texts in the lookup function that the key operator calls.
 */
#include "core/l10n/TextTable.h"

#include "core/l10n/TextTableContent.h"

namespace tenvora {

TextTable::TextTable(AppLocale locale, std::shared_ptr<const TextEntries> entries)
    : entries_(std::move(entries)) {
  metadata_.locale = locale;
  // The lambda holds its own shared pointer instead of this, so the lookup of a copied table still
  // works after the original is gone.
  metadata_.lookup = [entries = entries_](const QString& key) -> std::optional<QString> {
    const auto it = entries->constFind(key);
    if (it == entries->constEnd()) return std::nullopt;
    return *it;
  };
}

QString TextTable::appTitle() const { return (*this)[QStringLiteral("appTitle")].value_or(QStringLiteral("appTitle")); }

EnglishTranslations::EnglishTranslations() : TextTable(AppLocale::en, englishContent()) {}

AmharicTranslations::AmharicTranslations() : TextTable(AppLocale::am, amharicContent()) {}

}  // namespace tenvora
