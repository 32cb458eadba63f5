/*
 * Asks the user one yes-or-no question in a modal dialog and suspends the calling coroutine until
 * it is answered. Each button closes the dialog with a true or false value, which becomes the
 * awaited result. The small builders at the end supply the text keys, icon and accent colour for
 * each kind of request.
 */
#include "features/property/presentation/catalogue/ConfirmationDialog.h"

#include <QCoroTimer>
#include <QPointer>

#include "core/l10n/Translate.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/text/UiString.h"

namespace tenvora {

QCoro::Task<bool> showConfirmationDialog(QWidget* context, ConfirmationTexts texts, std::chrono::milliseconds returnDelay) {
  if (!context) co_return false;
  // Declared before the dialog is built because both button callbacks capture it by reference. It
  // lives in the coroutine frame, so the reference holds across the await, and it turns null if
  // the dialog is deleted.
  QPointer<AppDialog> dialog;
  dialog = new AppDialog({.title = UiString(texts.titleKey),
                          .message = texts.messageKey,
                          .confirmLabel = texts.confirmKey,
                          .cancelLabel = "cancel",
                          .accentColor = texts.accent,
                          .onConfirm = [&dialog] { if (dialog) closeTopRoute(dialog, QVariant(true)); },
                          .onCancel = [&dialog] { if (dialog) closeTopRoute(dialog, QVariant(false)); },
                          .icon = texts.icon});
  dialog->setObjectName("confirmationDialog");
  const auto result = co_await showAppDialog(context, dialog);
  if (!result || !result->toBool()) co_return false;
  if (returnDelay.count() > 0) co_await QCoro::sleepFor(returnDelay);
  co_return true;
}

ConfirmationTexts fetchConfirmation() {
  return {"confirmFetch", "fetchWarningMessage", "fetch", icons::progress(), QColor(0xEF, 0x6C, 0x00)};
}
ConfirmationTexts backupConfirmation() {
  return {"confirmBackup", "backupConfirmationMessage", "backup", icons::send(), QColor(0x2E, 0x7D, 0x32)};
}
ConfirmationTexts deleteConfirmation() {
  return {"delete", "deletePropertyConfirmation", "delete", icons::deleteItem(), QColor(0xD3, 0x2F, 0x2F)};
}

}  // namespace tenvora
