#pragma once
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QScrollBar;
class QVariantAnimation;

namespace tenvora {

class TextView;
class TourTarget;

// The guided-tour overlay of the root view. Hidden until a tour starts; then it dims everything but the
// current target, cut out in the target's shape, and shows the target's text beside it. A click or Return
// moves to the next step, Escape ends the tour. A target outside its scroll area's view is scrolled in
// first. Targets are looked up at each step, so absent or hidden ones are skipped and rebuilt ones found;
// the tour ends with the page it runs on.
class TourHost final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kScrollInMs = 300;
  static constexpr int kBubbleWidth = 300;
  static constexpr int kHoleMargin = 6;
  static constexpr int kBubbleGap = 8;
  static constexpr int kDimAlpha = 140;
  static constexpr qreal kRingWidth = 2;

  explicit TourHost(QWidget* root);

  // Starts a tour over the page's targets of these keys, in order; false while another runs or when
  // none of them is shown.
  bool start(QWidget* page, QStringList keys);
  bool running() const { return !page_.isNull() && index_ < keys_.size(); }
  void next();
  void end();

  // The step shown, for tests and screenshots.
  TourTarget* currentTarget() const;
  QString currentKey() const;
  TextView* textView() const { return text_; }
  QVariantAnimation* scrollAnimation() const { return scroll_; }
  // The cut-out around the current target, in this overlay's coordinates (empty between steps).
  QRect holeRect() const;

 Q_SIGNALS:
  void stepShown(const QString& key);
  void finished();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showStep();
  void scrollIn(QWidget* target);
  void place();

  QPointer<QWidget> page_;
  QMetaObject::Connection pageGone_;
  QPointer<QWidget> focusBefore_;
  QStringList keys_;
  qsizetype index_ = 0;
  QWidget* bubble_ = nullptr;
  TextView* text_ = nullptr;
  QVariantAnimation* scroll_ = nullptr;
  QPointer<QScrollBar> scrollBar_;
};

}  // namespace tenvora
