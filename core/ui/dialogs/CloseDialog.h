#pragma once
#include <QWidget>

#include "core/ui/routes/ModalRoute.h"

namespace tenvora {

// The cancel and confirm actions of a confirmation dialog: close it with false or true.
inline void closeDialogFalse(QWidget* context) { closeTopRoute(context, false); }
inline void closeDialogTrue(QWidget* context) { closeTopRoute(context, true); }

}  // namespace tenvora
