#pragma once

class QWidget;

namespace tenvora {

// Toasts and flash bars stand at the top centre of their window, just below the header of the page in
// view (its app bar, a tab view's segments), so that they never cover its controls. A header registers
// once; it is forgotten when it goes.
void setMessageAnchor(QWidget* header);

// Where the message area begins in the window, in its coordinates: below the lowest shown header, else 0.
int messageTop(const QWidget* window);

}  // namespace tenvora
