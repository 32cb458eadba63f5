#pragma once
#include <QColor>
#include <QImage>
#include <QString>

class QWidget;

namespace tenvora::test {

// The folder rendered pictures go to: TENVORA_RENDER_DIR, else "renders" beside the test binary
// (inside the build folder).
QString renderFolder();

// Lays the widget out at its size (or its size hint when it has none), settles its finite
// animations at their end, draws it over the background at the given pixel ratio and writes
// <renderFolder>/<name>.png. Returns the picture.
QImage renderToPng(QWidget* widget, const QString& name, const QColor& background = Qt::transparent,
                   qreal pixelRatio = 2.0);

// Sets every finite animation under the object to its end, so a picture shows the settled look.
void settleAnimations(QObject* root);

}  // namespace tenvora::test
