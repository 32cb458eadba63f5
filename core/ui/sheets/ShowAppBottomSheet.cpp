#include "core/ui/sheets/ShowAppBottomSheet.h"

#include <QApplication>
#include <QCoroTimer>
#include <QPointer>

#include <chrono>

#include "core/ui/routes/ModalOpenStream.h"
#include "core/ui/routes/ModalRoute.h"

namespace tenvora {

QCoro::Task<std::optional<QVariant>> showAppBottomSheet(QWidget* content, QWidget* context, SheetOptions options) {
  modalOpenStream().publish(true);
  QWidget* window = context ? context->window() : QApplication::activeWindow();
  auto* frame = new AppBottomSheetFrame({.titleKey = options.titleKey,
                                         .content = content,
                                         .top = options.top,
                                         .foot = options.foot,
                                         .onClose =
                                             [] {
                                               // The close button: false at once, then the sheet closes.
                                               modalOpenStream().publish(false);
                                               closeTopRoute(nullptr);
                                             },
                                         .headerIcon = options.icon,
                                         .showDivider = options.showDivider});
  auto* route = new ModalRoute(window, frame,
                               {.placement = ModalRoute::Placement::bottom,
                                .dismissible = options.isDismissible,
                                // A sheet kept from stray taps keeps its typed input from a stray Escape too.
                                .closesOnEscape = options.isDismissible,
                                .barrierColor = options.backgroundColor});
  route->setDragHandle(frame->header());
  const std::optional<QVariant> result = co_await runRoute(route);
  // After the closing turn, so a sheet opened in that turn is announced first.
  co_await QCoro::sleepFor(std::chrono::milliseconds{0});
  modalOpenStream().publish(false);
  if (options.onClosed) options.onClosed();
  co_return result;
}

}  // namespace tenvora
