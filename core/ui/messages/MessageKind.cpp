/*
 * Turns the flags of a toast into one kind and derives the default text, the icon and the badge
 * colours from that kind. ToastView asks for the kind first and then passes it to the other
 * functions, so the flags are weighed in a single place. Default texts are looked up by key
 * through uiText on each call.
 */
#include "core/ui/messages/MessageKind.h"

#include <QLinearGradient>
#include <QPainter>

#include "core/foundation/Enums.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {

// The first flag that matches wins, so isError with isLoading gives the error kind. ToastView
// still reads isLoading itself, so such a toast has error colours, a progress bar and no close
// timer.
ToastKind toastKindOf(const ToastOptions& o) {
  if (o.isError) return ToastKind::error;
  if (o.isWarning) return ToastKind::warning;
  if (o.isInfo) return ToastKind::info;
  if (o.isLoading) return ToastKind::loading;
  return ToastKind::success;
}

QString snackBarDefaultKey(SnackBarType type) {
  switch (type) {
    case SnackBarType::success: return QStringLiteral("messageDefaultSuccess");
    case SnackBarType::failure: return QStringLiteral("messageDefaultFailure");
    case SnackBarType::warning: return QStringLiteral("messageDefaultWarning");
    case SnackBarType::info: return QStringLiteral("messageDefaultInfo");
  }
  return {};
}

QString defaultDescription(ToastKind kind) {
  // Toasts share these texts with the snack bar types; loading has no such type and names its key
  // directly.
  auto text = [](SnackBarType type) { return uiText(snackBarDefaultKey(type)); };
  switch (kind) {
    case ToastKind::error: return text(SnackBarType::failure);
    case ToastKind::warning: return text(SnackBarType::warning);
    case ToastKind::info: return text(SnackBarType::info);
    case ToastKind::loading: return uiText(QStringLiteral("messageDefaultLoading"));
    case ToastKind::success: return text(SnackBarType::success);
  }
  return {};
}

UiIcon defaultIcon(ToastKind kind) {
  switch (kind) {
    case ToastKind::error: return icons::error();
    case ToastKind::warning: return icons::warning();
    case ToastKind::info: return icons::info();
    case ToastKind::loading: return icons::progress();
    case ToastKind::success: return icons::check();
  }
  return {};
}

// Success has its gradient whether or not tintedFill is set. With a tinted fill, error is red and
// the other kinds are grey.
void paintMessageBadge(QPainter& p, const QRectF& circle, ToastKind kind, const UiIcon& icon, qreal iconSize,
                       bool tintedFill) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  QColor iconColor = Qt::white;
  if (kind == ToastKind::success) {
    QLinearGradient g(circle.bottomLeft(), circle.topRight());
    g.setColorAt(0, material::blue300());
    g.setColorAt(1, material::blue400());
    p.setBrush(g);
  } else if (tintedFill) {
    // Flash bars tint the circle and colour the icon instead.
    const QColor base = kind == ToastKind::error ? material::red() : material::grey();
    p.setBrush(withOpacity(base, 0.2));
    iconColor = kind == ToastKind::error ? material::red700() : material::grey700();
  } else {
    // Loading matches none of the cases below and keeps the theme's primary colour.
    QColor fill = theme().primary;
    if (kind == ToastKind::error) fill = material::red700();
    if (kind == ToastKind::warning) fill = material::orange700();
    if (kind == ToastKind::info) fill = material::grey700();
    p.setBrush(fill);
  }
  p.drawEllipse(circle);
  // The icon is centred: an icon of 20 in a circle of 32 leaves 6 on each side.
  const QRectF iconRect(circle.center() - QPointF(iconSize / 2, iconSize / 2), QSizeF(iconSize, iconSize));
  paintIcon(p, iconRect, icon, iconColor);
  p.restore();
}

}  // namespace tenvora
