#pragma once
#include <QString>

#include <QCoroTask>
#include <functional>

#include "core/calendar/format/Money.h"

namespace tenvora::test {

// Formats as the application's currency display does while the display currency is the base birr
// ("1,500 Br"), so a screen's figures read as they do in the running application.
inline std::function<QCoro::Task<QString>(double, bool)> displayFormatter() {
  return [](double amount, bool withSymbol) -> QCoro::Task<QString> {
    co_return formatMoney(amount, std::optional<QString>(QStringLiteral("Br")), withSymbol);
  };
}

}  // namespace tenvora::test
