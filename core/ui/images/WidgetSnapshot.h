#pragma once
#include <QPixmap>

class QWidget;

namespace tenvora {

// A picture of the widget as it paints now, the same as grab()'s, for a transition drawn over it. Of a
// shown widget, where the system has transparent huge pages, the pixels live in them: a window-sized
// picture then touches a couple of large pages instead of some eight hundred small ones, each first
// touch of which is a page fault. A widget not shown yet is grabbed.
QPixmap widgetSnapshot(QWidget* widget);

}  // namespace tenvora
