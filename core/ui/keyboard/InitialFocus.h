#pragma once

class QWidget;

namespace tenvora {

// Where the focus goes when a page becomes the shown page. A form names its first field, so the
// first keys typed land there; any other page holds the focus itself, so no control draws its ring
// before a key moves the focus onto it.
void setInitialFocus(QWidget* page, QWidget* target);

// The shown, enabled target named on page or on a widget inside it (a page may come wrapped in a
// frame); none without one.
QWidget* initialFocusOf(QWidget* page);

// Gives the focus to page's initial target, else to page itself.
void focusOnEntry(QWidget* page);

}  // namespace tenvora
