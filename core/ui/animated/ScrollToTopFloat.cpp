/*
 * Turns the scroll bar's value changes into one floating button on the host. onScrolled() first
 * stops the hide timer, then makes or removes the button by kThreshold, and starts the timer again
 * if a button is left. The timer's end and a low value both go through remove().
 */
#include "core/ui/animated/ScrollToTopFloat.h"

#include <QScrollBar>
#include <QWidget>

#include "core/ui/animated/ScrollToTopButton.h"
#include "core/ui/motion/PausableTimer.h"

namespace tenvora {

ScrollToTopFloat::ScrollToTopFloat(QScrollBar* scrollBar, QWidget* host, std::shared_ptr<Clock> clock,
                                   std::function<QRect(QSize)> place)
    : QObject(host), scrollBar_(scrollBar), host_(host), place_(std::move(place)) {
  hideTimer_ = new PausableTimer(std::move(clock), kHideAfter, [this] {
    if (host_->isVisible()) remove();
  }, this);
  if (scrollBar_) connect(scrollBar_, &QScrollBar::valueChanged, this, &ScrollToTopFloat::onScrolled);
}

ScrollToTopFloat::~ScrollToTopFloat() = default;

ScrollToTopButton* ScrollToTopFloat::button() const { return button_; }

void ScrollToTopFloat::onScrolled(int value) {
  hideTimer_->stop();
  if (value > kThreshold && !button_) {
    button_ = new ScrollToTopButton(scrollBar_, host_);
    place();
    button_->show();
  }
  if (value <= kThreshold) remove();
  if (button_) hideTimer_->start();
}

void ScrollToTopFloat::remove() {
  hideTimer_->stop();
  // Its scroll to the top runs on: the animation belongs to the scroll bar, not the button.
  if (button_) button_->deleteLater();
  // deleteLater() leaves the object alive until the event loop runs, so the pointer is cleared
  // here; otherwise a scroll in between would find the old button and make no new one.
  button_ = nullptr;
}

void ScrollToTopFloat::place() {
  if (!button_ || !place_) return;
  button_->setGeometry(place_(button_->sizeHint()));
  button_->raise();
}

}  // namespace tenvora
