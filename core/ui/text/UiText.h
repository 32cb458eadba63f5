#pragma once
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

#include "core/foundation/Broadcast.h"

namespace tenvora {

// Every text the kit shows by key goes through here, so the lookup has one place.
QString uiText(const QString& key, const QStringList& positional = {}, const QMap<QString, QString>& named = {});

// Called after the current language changed; views re-read their texts in it.
[[nodiscard]] Subscription onUiLanguageChanged(std::function<void()> listener);

}  // namespace tenvora
