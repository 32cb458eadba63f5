#pragma once
#include <QImage>

class QWidget;

namespace tenvora {

// A picture of the widget as it paints now, for a transition drawn over it. Where the system has
// transparent huge pages the pixels live in them: a window-sized picture then touches a couple of
// large pages instead of some eight hundred small ones, each first touch of which is a page fault.
QImage widgetSnapshot(QWidget* widget);

}  // namespace tenvora
