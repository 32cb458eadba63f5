#pragma once
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVariantAnimation>
#include <QSvgRenderer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace tenvora {

class SplashText;

// The first page: the logo grows, name and subtitle (and, below 360 wide, the slogan) fade in, and
// after the hold it goes to "/home" for a signed-in user, else to "/login".
class SplashScreen : public QWidget {
 public:
  static constexpr std::chrono::milliseconds kTitleDelay{300};
  static constexpr std::chrono::milliseconds kSloganDelay{600};
  static constexpr std::chrono::milliseconds kHold{2000};
  static constexpr std::chrono::milliseconds kLogoGrow{800};
  static constexpr std::chrono::milliseconds kTextFade{600};
  static constexpr int kNarrowBelow = 360;

  struct Deps {
    std::function<bool()> signedIn;                   // the session state is AuthSuccess
    std::function<void(const std::string&)> go;       // replaces the location
    std::chrono::milliseconds hold = kHold;           // zero only for the start-up bench
  };

  explicit SplashScreen(Deps deps, QWidget* parent = nullptr);

  // The logo's edge for a page width: min(0.35 W, 352), half again once shown, at most 0.6 W.
  static qreal logoSize(qreal width, bool logoShown);

  bool logoShown() const { return logoShown_; }
  bool titleShown() const { return titleShown_; }
  bool sloganShown() const { return sloganShown_; }
  bool narrow() const { return width() < kNarrowBelow; }
  qreal currentLogoSize() const { return logoEdge_; }
  QRect logoRect() const { return logoRect_; }
  QRect titleRect() const;
  bool sloganVisible() const;

  // The timeline's steps; the timers call them, tests may too.
  void onFirstFrame();
  void onTitleTimer();
  void onSloganTimer();
  void onHoldTimer();
  QTimer& holdTimer() { return hold_; }

 protected:
  void showEvent(QShowEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void paintEvent(QPaintEvent*) override;

 private:
  void relayout();

  Deps deps_;
  bool started_ = false;
  bool logoShown_ = false, titleShown_ = false, sloganShown_ = false;
  bool left_ = false;
  qreal logoEdge_ = 0;
  QRect logoRect_;
  QVariantAnimation logoGrow_;
  QTimer title_, slogan_, hold_;
  QWidget* titleBox_ = nullptr;
  SplashText* name_ = nullptr;
  SplashText* subtitle_ = nullptr;
  SplashText* sloganText_ = nullptr;
  QGraphicsOpacityEffect* titleOpacity_ = nullptr;
  QGraphicsOpacityEffect* sloganOpacity_ = nullptr;
  QPropertyAnimation* titleFade_ = nullptr;
  QPropertyAnimation* sloganFade_ = nullptr;
  std::unique_ptr<QSvgRenderer> logo_;
};

}  // namespace tenvora
