#pragma once
#include <QString>

#include <QCoroTask>
#include <functional>
#include <memory>
#include <string>

#include "core/foundation/Clock.h"

namespace tenvora {

// Amounts are stored in the base currency and shown in the chosen one; app/ hands the formatter in.
using FormatAmount = std::function<QCoro::Task<QString>(double amount)>;

// What the log panels and sheets read from outside the property feature.
struct LogEnvironment {
  FormatAmount formatAmount;              // unset: the plain number
  std::function<QString()> baseCurrency;  // unset: "ETB"
  std::shared_ptr<Clock> clock;           // unset: the system clock
  std::function<std::string()> newId;     // unset: a random UUID

  QString baseCurrencyCode() const;
  DateTime now() const;
  std::string makeId() const;
};

}  // namespace tenvora
