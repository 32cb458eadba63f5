/*
 * Builds the update dialog from a prompt and shows it over a widget. showUpdateDialog supplies the
 * close callback that both buttons share, then awaits showAppDialog.
 */
#include "features/version/presentation/UpdateDialog.h"

#include <QPointer>

#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/routes/ModalRoute.h"

namespace tenvora {

AppDialog* buildUpdateDialog(const UpdatePrompt& prompt, std::function<void()> close,
                             std::function<bool(const std::optional<std::string>&)> openDownload) {
  // Copied because the button handler runs later, when the caller's prompt may be gone.
  const auto url = prompt.downloadUrl;
  return new AppDialog({
      .title = QString::fromStdString(prompt.title),
      .message = QString::fromStdString(prompt.dialogText()),
      .confirmLabel = QStringLiteral("UPDATE NOW"),
      .cancelLabel = UiString::plain(QStringLiteral("LATER")),
      .gradientColors = {QColor(0x63, 0x66, 0xF1), QColor(0x8B, 0x5C, 0xF6), QColor(0xA8, 0x55, 0xF7)},
      .onConfirm =
          [url, close, openDownload] {
            if (!url) return;
            openDownload(url);
            close();
          },
      .onCancel = close,
      .icon = icons::progress(),
  });
}

QCoro::Task<> showUpdateDialog(QWidget* context, UpdatePrompt prompt) {
  // A QPointer turns null when the widget is deleted, so a late button press finds nothing to
  // close instead of a dangling pointer.
  QPointer<QWidget> anchor = context;
  auto* dialog = buildUpdateDialog(prompt, [anchor] {
    if (anchor) closeTopRoute(anchor);
  });
  co_await showAppDialog(context, dialog, {.dismissible = !prompt.forced, .closesOnEscape = !prompt.forced});
}

}  // namespace tenvora
