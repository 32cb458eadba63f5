#pragma once
#include <QColor>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

#include "core/ui/sheets/AppBottomSheetFrame.h"

namespace tenvora {

struct SheetOptions {
  UiString titleKey{};  // a key or a text function; empty: the handle header
  std::optional<SheetIcon> icon{};
  bool showDivider = false;
  std::optional<QColor> backgroundColor{};  // of the backdrop behind the frame
  std::function<void()> onClosed{};         // once, however the sheet closed
  bool isDismissible = true;                // a tap outside closes it
  bool useRootNavigator = false;            // sheets always open over the context's window
  QWidget* top = nullptr;                   // kept in view above the scrolling content
  QWidget* foot = nullptr;                  // kept in view at the sheet's foot (its primary button row)
};

// Opens content in the standard sheet over the context's window. Publishes true on the
// modal-open signal when it opens and false when it closes; completes with the value the sheet
// was closed with (closeTopRoute with a result), none when it was closed otherwise.
QCoro::Task<std::optional<QVariant>> showAppBottomSheet(QWidget* content, QWidget* context, SheetOptions options = {});

}  // namespace tenvora
