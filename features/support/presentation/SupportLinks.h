#pragma once
#include <QCoroTask>
#include <QString>
#include <QWidget>

namespace tenvora {

// Opening the help page's links. A link that cannot be opened is logged and shown as the
// "cannotOpenUrl" toast over the context; nothing is thrown. True when it was opened.
QCoro::Task<bool> callSupportNumber(QWidget* context, QString number);   // tel:, the platform's default way
QCoro::Task<bool> openSocialLink(QWidget* context, QString address);     // https only, externally
QCoro::Task<bool> openSupportChat(QWidget* context);

}  // namespace tenvora
