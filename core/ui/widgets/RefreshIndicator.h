#pragma once
#include <QWidget>

class QVariantAnimation;

namespace tenvora {

// The pull-to-refresh mark hanging from the top centre of its host: while a pull is dragged, an arrow
// circle that comes down and closes its arc with the pull; while the refresh runs, a spinner resting
// kRestOffset below the top. Takes no input.
class RefreshIndicator final : public QWidget {
 public:
  static constexpr int kDiameter = 40;
  static constexpr int kRestOffset = 40;
  static constexpr qreal kStroke = 2.5;
  static constexpr int kSpinMs = 1000;
  static constexpr qreal kSpinnerSweep = 270;
  static constexpr qreal kArrowSweep = 300;

  explicit RefreshIndicator(QWidget* host);

  // The pull's progress, 0 (hidden) to 1 (far enough to refresh).
  void setPull(qreal progress);
  void setRefreshing(bool on);
  qreal pull() const { return pull_; }
  bool refreshing() const { return refreshing_; }
  // The spinner's turn, one round per kSpinMs while refreshing.
  QVariantAnimation* spin() const { return spin_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();
  qreal pull_ = 0;
  bool refreshing_ = false;
  QVariantAnimation* spin_ = nullptr;
};

}  // namespace tenvora
