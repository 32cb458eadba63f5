/*
 * Declares a fixed-size round button whose owner supplies the click action and, through setLook,
 * functions for its colours.
 */
#pragma once
#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/ui/icons/UiIcon.h"

namespace tenvora {

// A compact circular icon button (at least 32 by 32), optionally on a tinted circle.
class RoundToggleButton : public QWidget {
  Q_OBJECT
 public:
  RoundToggleButton(UiIcon icon, int iconSize, std::function<void()> onPressed, QWidget* parent = nullptr);
  // Both functions must be callable, since painting calls them unchecked; fill may return an empty
  // optional for no circle.
  void setLook(UiIcon icon, std::function<QColor()> glyph, std::function<std::optional<QColor>()> fill);
  // Runs the same action as a click, without a mouse event.
  void press() {
    if (onPressed_) onPressed_();
  }
  QSize sizeHint() const override { return {32, 32}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  UiIcon icon_;
  int iconSize_;
  std::function<void()> onPressed_;
  std::function<QColor()> glyph_;
  std::function<std::optional<QColor>()> fill_;
};

}  // namespace tenvora
