#pragma once
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

#include "core/foundation/Broadcast.h"

namespace tenvora {

// Every text the kit shows by key goes through here, so the lookup has one place.
QString uiText(const QString& key, const QStringList& positional = {}, const QMap<QString, QString>& named = {});

// The one text refresh: called once per change of language or calendar (changes in the same turn
// come as one call), after the new table is current. Views re-read their texts and dates in it.
[[nodiscard]] Subscription onUiTextsChanged(std::function<void()> listener);
// True from a change until its refresh has been told (a view shown meanwhile still has the old texts).
bool uiTextsRefreshPending();

}  // namespace tenvora
