/*
 * Opens telephone, social and chat links through one shared coroutine that logs a failure and
 * shows it as a toast. The result is also returned, so a caller may wait for it or ignore it.
 */
#include "features/support/presentation/SupportLinks.h"

#include <QPointer>

#include "core/foundation/AppLog.h"
#include "core/l10n/Translate.h"
#include "core/ui/links/LinkOpeners.h"
#include "core/ui/messages/ToastView.h"
#include "features/support/domain/SupportContacts.h"

namespace tenvora {
namespace {

// The texts are taken by value so that they live in the coroutine's frame across the wait.
QCoro::Task<bool> openOrReport(QWidget* context, QString address, QStringList schemes, bool external) {
  QPointer<QWidget> guard(context);
  const bool opened = co_await openExternalAddress(address, schemes, external);
  if (!opened) {
    appLog("Could not launch " + address.toStdString(), LogLevel::warning);
    // The widget may have been destroyed during the wait; the failure is then logged without a
    // toast.
    if (guard) showToast(guard, translate("cannotOpenUrl"), {.isError = true});
  }
  co_return opened;
}

}  // namespace

QCoro::Task<bool> callSupportNumber(QWidget* context, QString number) {
  // Restricts this call to the telephone scheme, so "+123" is opened as "tel:+123".
  const QStringList schemes{"tel"};
  co_return co_await openOrReport(context, QStringLiteral("tel:") + number, schemes, false);
}

QCoro::Task<bool> openSocialLink(QWidget* context, QString address) {
  co_return co_await openOrReport(context, address, linkSchemes::web, true);
}

QCoro::Task<bool> openSupportChat(QWidget* context) {
  co_return co_await openOrReport(context, supportChatLink(), linkSchemes::web, true);
}

}  // namespace tenvora
