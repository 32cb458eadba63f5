#pragma once
#include <QObject>
#include <QPointer>
#include <QRect>

#include <chrono>
#include <functional>
#include <memory>

#include "core/foundation/Clock.h"

class QScrollBar;
class QWidget;

namespace tenvora {

class PausableTimer;
class ScrollToTopButton;

// Floats a ScrollToTopButton over a host while its list is scrolled more than kThreshold: the button is
// made anew (so it grows in) each time it appears and removed at kThreshold or less. Scrolling cancels a
// pending hide; each scroll step that leaves it shown starts the hide anew, so it goes kHideAfter after the
// scrolling ends.
class ScrollToTopFloat : public QObject {
 public:
  static constexpr int kThreshold = 100;
  static constexpr std::chrono::milliseconds kHideAfter{2000};

  // place: the button's geometry in the host for its size.
  ScrollToTopFloat(QScrollBar* scrollBar, QWidget* host, std::shared_ptr<Clock> clock,
                   std::function<QRect(QSize)> place);
  ~ScrollToTopFloat() override;

  ScrollToTopButton* button() const;
  PausableTimer* hideTimer() const { return hideTimer_; }
  // Places the button again (the host calls it when its size changes).
  void place();

 private:
  void onScrolled(int value);
  void remove();

  QPointer<QScrollBar> scrollBar_;
  QWidget* host_;
  std::function<QRect(QSize)> place_;
  QPointer<ScrollToTopButton> button_;
  PausableTimer* hideTimer_ = nullptr;
};

}  // namespace tenvora
