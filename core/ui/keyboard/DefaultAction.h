#pragma once

class QWidget;

namespace tenvora {

class CraftedButton;

// Return (or Enter) in a single-line field inside container presses button, as a tap would: nothing
// happens while the button is disabled, loading or hidden. A later call for the same container
// replaces the button.
void setDefaultAction(QWidget* container, CraftedButton* button);
bool hasDefaultAction(const QWidget* container);
// The button Escape presses in container (a dialog's cancel), under the same conditions.
void setCancelAction(QWidget* container, CraftedButton* button);

// For a route holding content: presses the default (or cancel) button set on content or inside it; false when
// there is none to press.
bool pressDefaultAction(QWidget* content);
bool pressCancelAction(QWidget* content);

}  // namespace tenvora
