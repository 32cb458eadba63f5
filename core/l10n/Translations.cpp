/*
 * Builds the table of a language, with a pause before any but English.
 */
#include "core/l10n/Translations.h"

#include <QCoroTimer>
#include <chrono>


namespace tenvora {

TextTable buildTranslations(AppLocale locale) {
  if (locale == AppLocale::am) return AmharicTranslations();
  return EnglishTranslations();
}

QCoro::Task<TextTable> loadTranslations(AppLocale locale) {
  // Even a sleep of zero gives control back to the event loop; English completes without
  // suspending.
  if (locale != AppLocale::en) co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  co_return buildTranslations(locale);
}

}  // namespace tenvora
