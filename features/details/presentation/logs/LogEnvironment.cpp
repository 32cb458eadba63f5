/*
 * Picks the fallback for each unset hook at the time of the call, so an empty environment still
 * gives usable values.
 */
#include "features/details/presentation/logs/LogEnvironment.h"

#include "core/foundation/Uuid.h"

namespace tenvora {

QString LogEnvironment::baseCurrencyCode() const { return baseCurrency ? baseCurrency() : QStringLiteral("ETB"); }
DateTime LogEnvironment::now() const { return (clock ? clock : systemClock())->nowUtc(); }
std::string LogEnvironment::makeId() const { return newId ? newId() : newUuid(); }

}  // namespace tenvora
