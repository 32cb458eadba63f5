#include "core/ui/text/MoneyText.h"

#include <QPointer>

#include "core/ui/text/TextView.h"

namespace tenvora {

void fillMoneyText(TextView* label, double amount, const FormatMoney& format) {
  label->setPlainText(QStringLiteral("..."));
  if (!format) return;
  [](QPointer<TextView> label, FormatMoney format, double amount) -> QCoro::Task<> {
    const QString text = co_await format(amount);
    if (label) label->setPlainText(text.isEmpty() ? QStringLiteral("...") : text);
  }(label, format, amount);
}

}  // namespace tenvora
