#pragma once
#include <QPointer>
#include <QWidget>

#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/routes/ModalRoute.h"

namespace tenvora {

// The cancel and confirm actions of a confirmation dialog: close it with false or true.
inline void closeDialogFalse(QWidget* context) { closeTopRoute(context, false); }
inline void closeDialogTrue(QWidget* context) { closeTopRoute(context, true); }

// The dialog answers a yes-or-no question: confirm closes it with true, cancel with false.
inline void closeWithYesOrNo(AppDialog* dialog) {
  QPointer<AppDialog> d(dialog);
  dialog->confirmButton()->setOnPressed([d] {
    if (d) closeDialogTrue(d);
  });
  dialog->cancelButton()->setOnPressed([d] {
    if (d) closeDialogFalse(d);
  });
}

}  // namespace tenvora
