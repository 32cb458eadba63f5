#pragma once
#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

namespace tenvora {

// A one-field edit dialog: the title is a key, the field holds `initial`; none when cancelled or dismissed,
// else the text as typed. Stands for the lease screens' term editor until that lands.
QCoro::Task<std::optional<QString>> showPaymentValueDialog(QWidget* context, QString titleKey, QString initial);

// The save rule of the amount dialog: every character but digits and "." removed, "0" when nothing is left.
QString cleanAmountText(const QString& typed);

}  // namespace tenvora
