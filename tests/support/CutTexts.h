#pragma once
#include <QList>
#include <QString>

class QLabel;
class QWidget;

namespace tenvora::test {

// The shown one-line labels under root (the kit's TextView among them) whose text is wider than the
// room they were given: elided or clipped. Each entry reads "text (shown width / needed width)".
QStringList cutTexts(QWidget* root);

}  // namespace tenvora::test
