#include "tests/support/RenderToPng.h"

#include <QPointer>

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QDir>
#include <QLayout>
#include <QPainter>
#include <QWidget>

namespace tenvora::test {
namespace {
constexpr int kRenderPngQuality = 80;
}  // namespace

QString renderFolder() {
  QString folder = qEnvironmentVariable("TENVORA_RENDER_DIR");
  if (folder.isEmpty()) folder = QCoreApplication::applicationDirPath() + "/renders";
  QDir().mkpath(folder);
  return folder;
}

void settleAnimations(QObject* root) {
  // An animation's finish may delete others (an effect that owns its fade): hold them weakly.
  QList<QPointer<QAbstractAnimation>> animations;
  for (auto* animation : root->findChildren<QAbstractAnimation*>()) animations.append(animation);
  for (const QPointer<QAbstractAnimation>& animation : animations) {
    if (!animation) continue;
    const int total = animation->totalDuration();
    if (total < 0) continue;  // repeating forever: leave at its current frame
    animation->setCurrentTime(total);
    if (animation) animation->stop();
  }
}

QImage renderToPng(QWidget* widget, const QString& name, const QColor& background, qreal pixelRatio) {
  widget->setAttribute(Qt::WA_DontShowOnScreen);
  widget->show();
  if (widget->layout()) widget->layout()->activate();
  if (widget->size().isEmpty() || widget->size() == QSize(640, 480)) widget->adjustSize();
  QCoreApplication::processEvents();
  settleAnimations(widget);
  QCoreApplication::processEvents();

  QImage image(widget->size() * pixelRatio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(pixelRatio);
  image.fill(background);
  {
    QPainter painter(&image);
    widget->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
  }
  // Light compression: these files are only looked at, and the default level costs twice the time.
  image.save(renderFolder() + "/" + name + ".png", "PNG", kRenderPngQuality);
  return image;
}

}  // namespace tenvora::test
