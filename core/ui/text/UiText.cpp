#include "core/ui/text/UiText.h"

#include "core/l10n/LocaleController.h"
#include "core/l10n/Translate.h"

namespace tenvora {

QString uiText(const QString& key, const QStringList& positional, const QMap<QString, QString>& named) {
  return translate(key, positional, named);
}

Subscription onUiLanguageChanged(std::function<void()> listener) {
  return LocaleController::instance().onLanguageChanged([listener = std::move(listener)](const AppLocale&) {
    listener();
  });
}

}  // namespace tenvora
