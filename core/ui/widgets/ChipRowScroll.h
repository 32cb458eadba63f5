#pragma once
#include <QScrollArea>

#include "core/ui/theme/ColorRef.h"

namespace tenvora {

class EdgeFade;

// A single row of chips wider than its room: it scrolls sideways by the wheel (either direction of the
// wheel moves it) or a touchpad, without a scroll bar, and fades into `background` at an edge with
// more chips beyond it.
class ChipRowScroll : public QScrollArea {
 public:
  static constexpr int kFadeWidth = 24;

  explicit ChipRowScroll(ColorRef background, QWidget* parent = nullptr);

  // Whether a fade shows at the leading and trailing ends now.
  bool fadesAtStart() const;
  bool fadesAtEnd() const;

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent* event) override;

 private:
  void placeFades();

  EdgeFade* startFade_;
  EdgeFade* endFade_;
};

}  // namespace tenvora
