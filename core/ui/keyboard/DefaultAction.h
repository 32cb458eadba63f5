#pragma once

class QWidget;

namespace tenvora {

class CraftedButton;

// Return (or Enter) in a single-line field inside container presses button, as a tap would: nothing
// happens while the button is disabled, loading or hidden. A later call for the same container
// replaces the button.
void setDefaultAction(QWidget* container, CraftedButton* button);
bool hasDefaultAction(const QWidget* container);

}  // namespace tenvora
