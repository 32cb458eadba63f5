/*
 * Registers the account pages' built-in resources and recolours their SVG pictures.
 * tintedIllustration() makes sure of the registration itself, renders the picture at the asked
 * pixel size and then blends each visible pixel by its brightness.
 */
#include "features/auth/presentation/widgets/AuthAssets.h"

#include <QPainter>
#include <QSvgRenderer>

// Stands outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
static void initAuthAssets() { Q_INIT_RESOURCE(AuthAssets); }

namespace tenvora {

void ensureAuthAssets() {
  // A static local is initialised once, so repeated calls do not register again.
  static const bool done = (initAuthAssets(), true);
  (void)done;
}

QImage tintedIllustration(const QString& path, QSize pixelSize, const QColor& color) {
  ensureAuthAssets();
  QImage image(pixelSize, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QSvgRenderer renderer(path);
  if (!renderer.isValid() || pixelSize.isEmpty()) return image;
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p);
  }
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb px = row[x];
      const int a = qAlpha(px);
      if (a == 0) continue;
      const double white = qGray(px) / 255.0;
      // Moves a channel towards 255 by the pixel's brightness: for a colour channel of 100, black
      // gives 100, grey 51 (0.2) gives 131 and white gives 255.
      const auto mix = [white](int c) { return int(c + (255 - c) * white); };
      row[x] = qRgba(mix(color.red()), mix(color.green()), mix(color.blue()), a);
    }
  }
  return image;
}

}  // namespace tenvora
