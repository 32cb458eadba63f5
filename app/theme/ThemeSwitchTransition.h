#pragma once
#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

#include "core/ui/theme/ThemeMode.h"

namespace tenvora {

inline constexpr std::chrono::milliseconds kThemeRevealDuration{500};

// Wraps the application frame and shows every change of theme mode or effective brightness as a
// circle of the new look growing over a still picture of the old one (from the top-right corner
// towards dark, from the bottom-left corner towards light). The first frame is revealed the same way.
class ThemeSwitchTransition : public QWidget {
 public:
  // isPlatformDark: the platform's brightness, none when it reports none.
  // applyTheme: installs the theme of the given brightness (true = light).
  ThemeSwitchTransition(QWidget* child, ThemeMode mode, std::function<std::optional<bool>()> isPlatformDark,
                        std::function<void(bool light)> applyTheme, QWidget* parent = nullptr);

  // The parent rebuilt the frame with a mode (and the platform may have changed brightness).
  void setThemeMode(ThemeMode mode);
  static bool effectiveLight(ThemeMode mode, std::optional<bool> platformDark);

  bool currentLight() const { return light_; }
  qreal progress() const;
  bool hasSnapshot() const { return !snapshot_.isNull(); }
  QVariantAnimation* animation() { return &reveal_; }
  // Centre and radius of the revealed circle at the current progress.
  QPointF circleCentre() const;
  qreal circleRadius() const;

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  class Cover;
  void capture();

  QPointer<QWidget> child_;
  ThemeMode mode_;
  std::function<std::optional<bool>()> isPlatformDark_;
  std::function<void(bool)> applyTheme_;
  bool light_ = true;
  std::optional<bool> lastLight_;
  QPixmap snapshot_;
  bool capturing_ = false;
  QVariantAnimation reveal_;
  Cover* cover_ = nullptr;
};

}  // namespace tenvora
