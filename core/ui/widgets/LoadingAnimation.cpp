/*
 * Draws one frame of a parsed animation at a time, with a timer stepping through the frames.
 * Showing the widget starts the timer and hiding it stops it; each tick goes through advance() to
 * showFrame(), whose repaint renders the current frame. Widgets with the same path share the
 * parsed animation but each keeps its own frame.
 */
#include "core/ui/widgets/LoadingAnimation.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <rlottie.h>

#include "core/foundation/AppLog.h"
#include "core/ui/resources/UiResources.h"

namespace tenvora {
namespace {

// Each animation file is parsed once per process.
std::shared_ptr<rlottie::Animation> loadAnimation(const QString& path) {
  static QHash<QString, std::shared_ptr<rlottie::Animation>> cache;
  if (auto it = cache.find(path); it != cache.end()) return it.value();
  ensureUiResources();
  QFile file(path);
  std::shared_ptr<rlottie::Animation> animation;
  if (file.open(QIODevice::ReadOnly)) {
    const QByteArray data = file.readAll();
    animation = rlottie::Animation::loadFromData(data.toStdString(), path.toStdString(), "", false);
  }
  if (!animation) consoleLine("LoadingAnimation: cannot load " + path.toStdString());
  // A failed load is stored too, as null, so a bad path is logged once and not tried again.
  cache.insert(path, animation);
  return animation;
}

}  // namespace

LoadingAnimation::LoadingAnimation(int size, QWidget* parent, const QString& path)
    : QWidget(parent), size_(size), animation_(loadAnimation(path)) {
  setFixedSize(size, size);
  setAttribute(Qt::WA_TranslucentBackground);
  if (animation_) {
    // A file without a usable rate plays at 30 frames a second, a 33 ms interval.
    const double rate = animation_->frameRate() > 0 ? animation_->frameRate() : 30.0;
    timer_.setInterval(int(1000.0 / rate));
  }
  connect(&timer_, &QTimer::timeout, this, &LoadingAnimation::advance);
}

LoadingAnimation::~LoadingAnimation() = default;

void LoadingAnimation::advance() {
  // With 60 frames the timer stops at frame 59. Without an animation the count is 0, so this stops
  // at once.
  if (playOnce_ && frame_ + 1 >= frameCount()) {
    timer_.stop();
    return;
  }
  showFrame(frame_ + 1);
}

int LoadingAnimation::frameCount() const { return animation_ ? int(animation_->totalFrame()) : 0; }

void LoadingAnimation::showFrame(int frame) {
  const int count = frameCount();
  // The second modulo handles negative frames: with 60 frames, -1 becomes 59 and 60 becomes 0.
  frame_ = count > 0 ? ((frame % count) + count) % count : 0;
  update();
}

QImage LoadingAnimation::renderFrame(int frame, QSize pixelSize) const {
  QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  if (!animation_ || pixelSize.isEmpty()) return image;
  rlottie::Surface surface(reinterpret_cast<uint32_t*>(image.bits()), size_t(pixelSize.width()),
                           size_t(pixelSize.height()), size_t(image.bytesPerLine()));
  animation_->renderSync(size_t(frame), surface);
  return image;
}

void LoadingAnimation::showEvent(QShowEvent*) {
  // A finished single play stays on its last frame when shown again; one hidden midway resumes
  // from there.
  if (animation_ && !(playOnce_ && frame_ + 1 >= frameCount())) timer_.start();
}

void LoadingAnimation::hideEvent(QHideEvent*) { timer_.stop(); }

void LoadingAnimation::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const qreal ratio = devicePixelRatioF();
  const int side = std::min(width(), height());
  // Rendered in device pixels to stay sharp: side 250 at ratio 2 gives a 500-pixel image, drawn
  // 250 wide.
  QImage image = renderFrame(frame_, QSize(side, side) * ratio);
  image.setDevicePixelRatio(ratio);
  p.drawImage(QPointF((width() - side) / 2.0, (height() - side) / 2.0), image);
}

}  // namespace tenvora
