#pragma once
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace rlottie {
class Animation;
}

namespace tenvora {

inline constexpr char kLoadingAnimationPath[] = ":/tenvora/animations/loading_colour_dots.json";

// Plays a bundled vector animation on repeat (or once, resting on its last frame), square and centred.
class LoadingAnimation : public QWidget {
  Q_OBJECT
 public:
  explicit LoadingAnimation(int size, QWidget* parent = nullptr, const QString& path = kLoadingAnimationPath);
  ~LoadingAnimation() override;

  bool isLoaded() const { return animation_ != nullptr; }
  // Played once forward, then resting on the last frame.
  void setPlayOnce(bool once) { playOnce_ = once; }
  bool playsOnce() const { return playOnce_; }
  int frameCount() const;
  int currentFrame() const { return frame_; }
  // Moves to a frame (wrapping) and repaints.
  void showFrame(int frame);
  // What the frame timer does: the next frame, or, played once, a stop on the last one.
  void advance();
  // The frame as drawn, at the widget's size and pixel ratio.
  QImage renderFrame(int frame, QSize pixelSize) const;
  QTimer* frameTimer() { return &timer_; }
  QSize sizeHint() const override { return {size_, size_}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;

 private:
  int size_;
  std::shared_ptr<rlottie::Animation> animation_;
  int frame_ = 0;
  bool playOnce_ = false;
  QTimer timer_;
};

}  // namespace tenvora
