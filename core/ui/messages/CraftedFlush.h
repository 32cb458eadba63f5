#pragma once
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

#include "core/foundation/Clock.h"
#include "core/foundation/Enums.h"

namespace tenvora {

class PausableTimer;

inline constexpr std::chrono::milliseconds kFlashDuration{3000};
inline constexpr std::chrono::milliseconds kFlashTransition{1000};
inline constexpr qreal kFlashSwipeDistance = 80;

struct FlashOptions {
  bool isError = false;
  std::optional<QString> description{};
  bool isInfo = false;
  std::chrono::milliseconds duration = kFlashDuration;
};

// A floating bar at the top of its window, sized to its text; the screen behind stays usable.
class FlashBar : public QWidget {
  Q_OBJECT
 public:
  FlashBar(QWidget* window, QString title, FlashOptions options, std::shared_ptr<Clock> clock);

  SnackBarType type() const { return type_; }
  const QString& title() const { return title_; }
  const QString& description() const { return description_; }
  // The width of the content (badge, gap and texts), from the texts and the window width.
  int contentWidth() const { return contentWidth_; }
  PausableTimer* durationTimer() const { return timer_; }
  QVariantAnimation* transition() { return &transition_; }
  // Leaves the screen (slides out, then is removed); a bar that is leaving or gone ignores it.
  void leave();
  bool isLeaving() const { return leaving_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void measure();
  void place();

  QPointer<QWidget> window_;
  QString title_;
  QString description_;
  SnackBarType type_;
  PausableTimer* timer_ = nullptr;
  QVariantAnimation transition_;
  int contentWidth_ = 0;
  int textWidth_ = 0;
  qreal swipe_ = 0;
  bool pressed_ = false;
  QPointF lastGlobal_;
  bool leaving_ = false;
};

// The flash-message channel: one bar is current at a time.
class CraftedFlush {
 public:
  // Kind: failure when isError, else info when isInfo, else success. Returns the bar (none when
  // the context has no window).
  static FlashBar* show(QWidget* context, const QString& title, FlashOptions options = {});
  // Dismisses the current bar, if any, and empties the slot.
  static void dismiss();
  static FlashBar* current();
};

}  // namespace tenvora
