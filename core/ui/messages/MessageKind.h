#pragma once
#include <QColor>
#include <QString>

#include <optional>

#include "core/foundation/Enums.h"
#include "core/ui/icons/UiIcon.h"

class QPainter;

namespace tenvora {

// The kind of a toast, decided by its flags in the order error, warning, information, loading;
// none set is success.
enum class ToastKind { error, warning, info, loading, success };

struct ToastOptions {
  UiIcon icon{};  // replaces the kind's icon, not its colour
  bool isError = false;
  std::optional<QString> description{};
  bool isInfo = false;
  bool isWarning = false;
  bool isLoading = false;
};

ToastKind toastKindOf(const ToastOptions& options);
QString defaultDescription(ToastKind kind);
// The key of a flash message's default text by kind.
QString snackBarDefaultKey(SnackBarType type);
UiIcon defaultIcon(ToastKind kind);

// The round icon badge of a message: a colour or the blue success gradient, the icon inside.
void paintMessageBadge(QPainter& painter, const QRectF& circle, ToastKind kind, const UiIcon& icon, qreal iconSize,
                       bool tintedFill = false);

}  // namespace tenvora
