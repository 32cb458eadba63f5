#pragma once
#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "features/version/domain/VersionGate.h"

namespace tenvora {

class AppDialog;

// The update offer as a dialog: "UPDATE NOW" opens the download (https only) and closes it,
// "LATER" closes it. Without a download address "UPDATE NOW" does nothing.
AppDialog* buildUpdateDialog(const UpdatePrompt& prompt, std::function<void()> close,
                             std::function<bool(const std::optional<std::string>&)> openDownload = openDownloadUrl);

// Shows it over the context's window; a forced one cannot be dismissed by a tap outside or Escape.
QCoro::Task<> showUpdateDialog(QWidget* context, UpdatePrompt prompt);

}  // namespace tenvora
