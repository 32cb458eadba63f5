#pragma once
#include <QImage>
#include <QTimer>
#include <QWidget>

class QGraphicsOpacityEffect;

#include <functional>

#include "features/ads/domain/Ad.h"

namespace tenvora {

class CraftedButton;
class TextView;

inline constexpr int kInterstitialCountdown = 5;
inline constexpr qreal kLockedCloseOpacity = 0.3;

// The application's own full-screen ad: picture, title, description and call-to-action on a
// card; the close control is enabled when the countdown ends or after the ad's link was opened.
class InterstitialAdOverlay : public QWidget {
  Q_OBJECT
 public:
  InterstitialAdOverlay(Ad ad, int countdown, std::function<void()> onClose, QWidget* parent = nullptr);

  void setOnClose(std::function<void()> onClose) { onClose_ = std::move(onClose); }
  int remaining() const { return remaining_; }
  bool closeEnabled() const { return closeEnabled_; }
  // One second of the countdown (the ticker calls it).
  void tick();
  void pressClose();
  void openClickUrl();
  QTimer& ticker() { return ticker_; }
  CraftedButton* closeButton() const { return close_; }
  // How strongly the close control is drawn: greyed while locked.
  qreal closeOpacity() const;
  bool pictureFailed() const { return pictureFailed_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void keyPressEvent(QKeyEvent*) override;

 private:
  void refreshClose();

  Ad ad_;
  int countdown_;
  int remaining_;
  bool closeEnabled_ = false;
  bool pictureFailed_ = false;
  std::function<void()> onClose_;
  QTimer ticker_;
  QImage picture_;
  QWidget* pictureBox_ = nullptr;
  CraftedButton* close_ = nullptr;
  QGraphicsOpacityEffect* closeDim_ = nullptr;
  TextView* counter_ = nullptr;
};

}  // namespace tenvora
