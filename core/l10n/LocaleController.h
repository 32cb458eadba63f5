#pragma once
#include <QCoroTask>
#include <QObject>
#include <functional>
#include <map>
#include <set>

#include "core/foundation/Broadcast.h"
#include "core/l10n/AppLocales.h"
#include "core/l10n/TextTable.h"

namespace tenvora {

namespace detail {
// Wakes switches that wait for a table another switch is already building.
class TableLoadSignal : public QObject {
  Q_OBJECT
 Q_SIGNALS:
  void loaded();
};
}  // namespace detail

// Owns the built tables and the current language. English is built at creation; another table
// when its language is first selected, and kept for the process.
class LocaleController {
 public:
  static LocaleController& instance();
  LocaleController();
  LocaleController(const LocaleController&) = delete;
  LocaleController& operator=(const LocaleController&) = delete;

  AppLocale locale() const { return current_; }
  // The current language's table, or English while that table is still being built.
  const TextTable& currentTable() const;
  const LocaleCatalog& catalog() const { return catalog_; }
  bool isLoading(AppLocale locale) const { return loading_.count(locale) > 0; }
  bool hasTable(AppLocale locale) const { return tables_.count(locale) > 0; }
  // A language was asked for and is not current yet (its table is still being built).
  bool switching() const { return requested_ != current_; }
  // The language follows the preference only, never the operating system.
  bool followsDeviceLocale() const { return false; }

  // Starts the switch and returns at once; see switchLocale.
  void setLocale(AppLocale locale);
  // Completes when the switch is done. When a later switch was asked for while this one waited
  // for its table, the later one wins.
  QCoro::Task<> switchLocale(AppLocale locale);

  // Told once for every real change of the current language (asynchronously).
  [[nodiscard]] Subscription onLanguageChanged(std::function<void(const AppLocale&)> listener);

 private:
  void makeCurrent(AppLocale locale);

  std::map<AppLocale, TextTable> tables_;
  std::set<AppLocale> loading_;
  LocaleCatalog catalog_;
  AppLocale current_ = AppLocale::en;
  AppLocale requested_ = AppLocale::en;
  Broadcast<AppLocale> languageChanged_;
  detail::TableLoadSignal tableLoaded_;
};

}  // namespace tenvora
