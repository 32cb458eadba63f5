#pragma once
#include <QObject>
#include <QWidget>

#include <functional>

#include "core/ui/text/UiString.h"

namespace tenvora {

// Calls `apply` now and again on each text refresh for as long as `owner` lives.
void applyOnTextRefresh(QObject* owner, std::function<void()> apply);
// Calls `apply` on each text refresh (not now) for as long as `owner` lives.
void onTextRefresh(QObject* owner, std::function<void()> apply);

// Asks the widget and everything below it to measure and paint again: texts drawn in paint events
// are read at paint time, so this is their refresh.
void repaintTextsBelow(QWidget* root);

// The widget's tooltip, re-read on each text refresh; an empty text clears it.
void setToolTipText(QWidget* widget, UiString text);

}  // namespace tenvora
