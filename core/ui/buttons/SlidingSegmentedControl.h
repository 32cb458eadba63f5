#pragma once
#include <QEasingCurve>
#include <QWidget>

#include <chrono>
#include <functional>
#include <vector>

#include "core/ui/theme/ColorRef.h"

class QHBoxLayout;
class QVariantAnimation;

namespace tenvora {

// A row of keyed segments (any widgets) over a rounded track, with a thumb that slides behind the
// selected one. A tap on a segment reports its key; the owner decides and calls setSelected.
class SlidingSegmentedControl : public QWidget {
  Q_OBJECT
 public:
  struct Segment {
    int key = 0;
    QWidget* widget = nullptr;  // the control takes ownership
  };
  struct Options {
    std::vector<Segment> segments{};
    int selected = 0;
    std::function<void(int key)> onValueChanged{};
    int innerPadding = 4;
    qreal trackRadius = 20;
    qreal thumbRadius = 16;
    ColorRef trackColor{};  // default: the muted surface at 80 %
    ColorRef thumbColor{};  // default: a translucent blue
    std::chrono::milliseconds slideDuration{200};
    QEasingCurve slideCurve = QEasingCurve(QEasingCurve::InOutCubic);
  };

  explicit SlidingSegmentedControl(Options options, QWidget* parent = nullptr);

  int selected() const { return o_.selected; }
  // Moves the thumb to the key's segment (animated once shown); does not report.
  void setSelected(int key);
  QWidget* segmentWidget(int key) const;
  // Segments share the width of the widest again (after their texts changed).
  void updateSegmentWidths();
  // Where the thumb is drawn now, and where it will rest.
  QRectF thumbRect() const { return thumb_; }
  QRectF restingThumbRect() const;
  QVariantAnimation* slide() const { return slide_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int indexOf(int key) const;
  void watch(QWidget* widget, int key);
  void repaintSegments();

  Options o_;
  QHBoxLayout* row_ = nullptr;
  QVariantAnimation* slide_ = nullptr;
  QRectF thumb_;
  bool pressed_ = false;
};

}  // namespace tenvora
