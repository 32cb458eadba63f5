#pragma once
#include <QString>
#include <QWidget>

#include "core/foundation/Enums.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/messages/ToastView.h"

namespace tenvora {

// The title key and icon of a finished sync action.
struct SyncResultMessage {
  QString titleKey;
  UiIcon icon;
};
const SyncResultMessage& syncResultMessage(SyncAction action);

// A success toast telling what the finished sync action did.
ToastHandle showSyncResultToast(QWidget* context, SyncAction action);

// What a backup that did not succeed tells the user, in the current language: why it ended, then how many
// of the changes it took up are still queued and how many the server refused.
QString syncFailureText(SyncOutcome kind, int total, int queued, int refused);

}  // namespace tenvora
