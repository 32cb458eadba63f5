#pragma once
#include <QString>
#include <QWidget>

#include "core/foundation/Enums.h"
#include "core/ui/icons/UiIcon.h"

namespace tenvora {

// The title key and icon of a finished sync action.
struct SyncResultMessage {
  QString titleKey;
  UiIcon icon;
};
const SyncResultMessage& syncResultMessage(SyncAction action);

// A success toast telling what the finished sync action did.
void showSyncResultToast(QWidget* context, SyncAction action);

}  // namespace tenvora
