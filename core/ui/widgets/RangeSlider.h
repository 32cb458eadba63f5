#pragma once
#include <QWidget>

#include <functional>

namespace tenvora {

// A slider with two thumbs over minimum..maximum in `divisions` equal steps. The thumbs snap to the steps
// and never cross; each shows its value through the formatter. A press takes the nearer thumb; arrow and
// Page keys move the focused thumb one step, Tab goes from the start thumb to the end thumb. Mirrored right
// to left.
class RangeSlider : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    double minimum = 0;
    double maximum = 1;
    int divisions = 10;
    double start = 0;
    double end = 1;
    std::function<QString(double)> label{};
    std::function<void(double start, double end)> onChanged{};
    std::function<void()> onDragEnded{};
  };
  explicit RangeSlider(Options options, QWidget* parent = nullptr);

  double start() const { return start_; }
  double end() const { return end_; }
  void setRange(double start, double end);
  // 0: the start thumb, 1: the end thumb.
  int focusedThumb() const { return focused_; }
  void setFocusedThumb(int thumb) { focused_ = thumb == 1 ? 1 : 0; update(); }
  // The x of a value's thumb centre.
  double xOf(double value) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  bool focusNextPrevChild(bool next) override;

 private:
  double snap(double v) const;
  double step() const;
  double valueAt(double x) const;
  void moveThumb(int thumb, double value);
  QRectF track() const;

  Options o_;
  double start_ = 0;
  double end_ = 1;
  int focused_ = 0;
  int dragging_ = -1;
};

}  // namespace tenvora
