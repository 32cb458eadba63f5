#pragma once
#include <QMargins>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/ui/theme/ColorRef.h"

namespace tenvora {

class SurfaceBox;

// A list row on a rounded surface: leading view, a column of title, subtitle and third line, and
// a trailing view. It takes either its intrinsic height or the given one.
class AppListTile : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    QMargins padding{8, 8, 8, 8};
    std::optional<int> height{};
    bool hasShadow = false;
    ColorRef backgroundColor{};  // default the card surface colour
    QWidget* leading = nullptr;
    Qt::Alignment textAlignment = Qt::AlignLeft;
    QWidget* title = nullptr;
    QWidget* subtitle = nullptr;
    QWidget* thirdLine = nullptr;
    QWidget* trailing = nullptr;
    qreal radius = 12;
    std::function<void()> onTap{};
    bool intrinsicHeight = false;
  };

  explicit AppListTile(Options options, QWidget* parent = nullptr);
  SurfaceBox* surface() const { return surface_; }

 private:
  SurfaceBox* surface_ = nullptr;
};

}  // namespace tenvora
