#pragma once
#include <functional>

class QWidget;

namespace tenvora {

// Toasts and flash bars stand at the top centre of their window, just below the header of the page in
// view (its app bar, a tab view's segments), so that they never cover its controls. A header registers
// once; it is forgotten when it goes.
void setMessageAnchor(QWidget* header);

// Where the message area begins in the window, in its coordinates: below the lowest shown header, else 0.
int messageTop(const QWidget* window);

// The toasts and flash bars standing in that area stack in the order they came, each in its own band,
// so none covers another. A message joins with the height of its band and how to place itself again;
// it leaves when it goes (or earlier, by `removeTopMessage`), and the ones left move up.
void addTopMessage(QWidget* message, QWidget* window, std::function<int()> bandHeight, std::function<void()> place);
void removeTopMessage(const QWidget* message);
// The room the earlier messages of its window take above it.
int topMessageOffset(const QWidget* message);

}  // namespace tenvora
