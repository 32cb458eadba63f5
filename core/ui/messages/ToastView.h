#pragma once
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

#include "core/foundation/Clock.h"
#include "core/ui/messages/MessageKind.h"

namespace tenvora {

class PausableTimer;

inline constexpr std::chrono::milliseconds kToastDuration{4000};
inline constexpr std::chrono::milliseconds kToastEntryDuration{450};
inline constexpr std::chrono::milliseconds kToastReturnDuration{500};
inline constexpr qreal kToastDismissDistance = 50;
inline constexpr int kToastTopMargin = 12;

// One toast card over its window: enters from above, closes after its time (paused while the
// pointer is over it), on a tap, or when dragged more than the dismiss distance.
class ToastView : public QWidget {
  Q_OBJECT
 public:
  // `owner` is the screen that shows it (its route page, else its window).
  ToastView(QWidget* window, QString title, ToastOptions options, std::shared_ptr<Clock> clock,
            QWidget* owner = nullptr);
  ~ToastView() override;

  ToastKind kind() const { return kind_; }
  const QString& title() const { return title_; }
  const QString& description() const { return description_; }
  const UiIcon& icon() const { return icon_; }
  bool isLoading() const { return options_.isLoading; }
  QWidget* owner() const { return owner_; }
  // The close timer; none for a loading toast.
  PausableTimer* closeTimer() const { return timer_; }
  qreal dragOffset() const { return dragOffset_; }
  QVariantAnimation* entryAnimation() { return &entry_; }
  QVariantAnimation* returnAnimation() { return &return_; }
  void setOnDismissed(std::function<void()> onDismissed) { onDismissed_ = std::move(onDismissed); }
  // Runs the on-dismissed action and removes the toast; a second call does nothing.
  void dismiss();
  bool isDismissed() const { return dismissed_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();
  // Removes the toast; its timer closes it without the on-dismissed action.
  void finish(bool runAction);
  QSize cardSize() const;
  qreal maxWidth() const;

  QPointer<QWidget> window_;
  QPointer<QWidget> owner_;
  QString title_;
  QString description_;
  ToastOptions options_;
  ToastKind kind_;
  UiIcon icon_;
  PausableTimer* timer_ = nullptr;
  std::function<void()> onDismissed_;
  QVariantAnimation entry_;
  QVariantAnimation return_;
  QVariantAnimation progress_;
  qreal dragOffset_ = 0;
  bool pressed_ = false;
  bool dragging_ = false;
  QPointF lastGlobal_;
  bool dismissed_ = false;
};

// One shown toast, for the screen that showed it: dismissing it closes that toast only. Empty when
// nothing was shown; dismissing a toast that has closed does nothing.
class ToastHandle {
 public:
  ToastHandle() = default;
  explicit ToastHandle(ToastView* view) : view_(view) {}
  void dismiss();
  bool isShowing() const { return view_ && !view_->isDismissed(); }
  ToastView* view() const { return isShowing() ? view_.data() : nullptr; }

 private:
  QPointer<ToastView> view_;
};

// Shows a toast at the top centre of the context's window. The toast last shown is replaced, except
// another screen's error toast, which stays for its full time with the new toast below it.
// Title and description are shown as given.
ToastHandle showToast(QWidget* context, const QString& title, ToastOptions options = {});
// Dismisses the toast last shown, whoever showed it: for tests and the window's own clean-up.
// A screen dismisses its own toasts through their handles.
void dismissActiveToast();
// The toast last shown by showToast while it is still on screen.
ToastView* activeToast();

}  // namespace tenvora
