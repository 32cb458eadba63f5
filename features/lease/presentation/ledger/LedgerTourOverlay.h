#pragma once
#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

namespace tenvora {

class CraftedButton;
class TextView;

// The ledger's guided tour: dims the page around one target at a time with its text; "OK" moves on,
// "Finish" (or a tap outside) ends it. Deletes itself at the end. The targets are asked for at every step,
// since the page rebuilds its sections.
class LedgerTourOverlay : public QWidget {
  Q_OBJECT
 public:
  using Steps = std::function<std::vector<std::pair<QWidget*, QString>>()>;
  LedgerTourOverlay(QWidget* page, Steps steps);

  int step() const { return step_; }
  void next();
  TextView* textView() const { return text_; }
  CraftedButton* nextButton() const { return next_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showStep();
  void place();
  QRect targetRect() const;

  QWidget* target() const;

  Steps steps_;
  std::vector<QString> texts_;
  int step_ = 0;
  QWidget* bubble_ = nullptr;
  TextView* text_ = nullptr;
  CraftedButton* next_ = nullptr;
};

}  // namespace tenvora
