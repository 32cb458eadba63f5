#pragma once
#include <QList>

class QWidget;

namespace tenvora {

// The widgets inside scope that Tab reaches, in reading order: rows from the top, and within a row
// from the leading edge. Hidden, disabled and click-only widgets are left out, as are widgets inside
// the scope's open routes (they have their own order).
QList<QWidget*> tabOrderWithin(QWidget* scope);

// Moves the focus to the next (or previous) widget of scope in reading order, wrapping at the ends.
// False when the scope holds nothing to focus.
bool moveFocusWithin(QWidget* scope, bool next);

}  // namespace tenvora
