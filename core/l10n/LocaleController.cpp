/*
 * Switches the current language and builds its table when first needed. A switch records its
 * request, waits for the table if there is none yet, and takes effect only if no later request has
 * replaced it. The table is stored before current_ changes, so readers keep the former language
 * until then.
 */
#include "core/l10n/LocaleController.h"

#include <QCoroSignal>

#include "core/l10n/Translations.h"

namespace tenvora {

LocaleController& LocaleController::instance() {
  static LocaleController controller;
  return controller;
}

LocaleController::LocaleController() { tables_.emplace(AppLocale::en, EnglishTranslations()); }

const TextTable& LocaleController::currentTable() const {
  const auto it = tables_.find(current_);
  return it != tables_.end() ? it->second : tables_.at(AppLocale::en);
}

// The task is dropped on purpose: a QCoro coroutine starts when called and runs on without it.
void LocaleController::setLocale(AppLocale locale) { switchLocale(locale); }

QCoro::Task<> LocaleController::switchLocale(AppLocale locale) {
  requested_ = locale;
  if (!hasTable(locale)) {
    if (isLoading(locale)) {
      while (isLoading(locale)) co_await qCoro(&tableLoaded_, &detail::TableLoadSignal::loaded);
    } else {
      loading_.insert(locale);
      TextTable table = co_await loadTranslations(locale);
      tables_.insert_or_assign(locale, std::move(table));
      // Must come before the signal: woken switches test isLoading again and would go on waiting.
      loading_.erase(locale);
      Q_EMIT tableLoaded_.loaded();
    }
    // Another switch came in while the table was being built: it decides the language.
    if (requested_ != locale) co_return;
  }
  makeCurrent(locale);
}

void LocaleController::makeCurrent(AppLocale locale) {
  if (locale == current_) return;
  current_ = locale;
  languageChanged_.publish(locale);
}

Subscription LocaleController::onLanguageChanged(std::function<void(const AppLocale&)> listener) {
  return languageChanged_.subscribe(std::move(listener));
}

}  // namespace tenvora
