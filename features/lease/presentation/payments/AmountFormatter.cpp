/*
 * Gives the default formatter, which looks up the currency word on each call, so its text follows
 * the translation.
 */
#include "features/lease/presentation/payments/AmountFormatter.h"

#include "core/calendar/format/Money.h"
#include "core/l10n/Translate.h"

namespace tenvora {

AmountFormatter plainAmountFormatter() {
  return [](double amount, bool withSymbol) -> QCoro::Task<QString> {
    co_return formatMoney(amount, translate(QStringLiteral("birr")), withSymbol);
  };
}

}  // namespace tenvora
