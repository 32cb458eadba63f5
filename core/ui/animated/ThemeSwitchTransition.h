#pragma once
#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

#include "core/calendar/format/ThemeColors.h"

namespace tenvora {

// Wraps the application and shows each change between the light and the dark appearance as a
// growing circle of the new look over a still image of the old one.
class ThemeSwitchTransition : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kRevealMs = 500;

  // `themeMode` is the setting's name ("system", "light", "dark"); `brightness` what it resolves to.
  ThemeSwitchTransition(QWidget* child, QString themeMode, Brightness brightness, QWidget* parent = nullptr);

  // The root rebuilt with the current setting; call it before the new theme is installed, so the
  // still image is of the old look.
  void setAppearance(const QString& themeMode, Brightness brightness);

  double revealProgress() const { return reveal_->currentValue().toDouble(); }
  bool hasSnapshot() const { return !snapshot_.isNull(); }
  int captures() const { return captures_; }
  std::optional<Brightness> lastBrightness() const { return lastBrightness_; }
  // The circle's centre and radius at the current progress.
  QPointF revealCentre() const;
  qreal revealRadius() const;

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  friend class RevealOverlay;
  void capture();
  void replay();

  QWidget* child_;
  QWidget* overlay_;
  QString themeMode_;
  Brightness current_;
  std::optional<Brightness> lastBrightness_;
  QVariantAnimation* reveal_;
  QPixmap snapshot_;
  bool capturing_ = false;
  int captures_ = 0;
};

}  // namespace tenvora
