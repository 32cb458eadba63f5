#include "core/ui/text/UiText.h"

namespace tenvora {

QString uiText(const QString& key, const QStringList& positional, const QMap<QString, QString>& named) {
  // Until the text tables are linked, a key shows as itself (the lookup's own rule for a missing key).
  QString text = key;
  for (int i = 0; i < positional.size(); ++i) text.replace(QStringLiteral("{%1}").arg(i), positional[i]);
  for (auto it = named.begin(); it != named.end(); ++it) text.replace("{" + it.key() + "}", it.value());
  return text;
}

Subscription onUiLanguageChanged(std::function<void()>) { return {}; }

}  // namespace tenvora
