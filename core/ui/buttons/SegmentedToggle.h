#pragma once
#include <QList>
#include <QWidget>

#include <functional>

#include "core/ui/text/UiString.h"

namespace tenvora {

// A row of equal segments of which one is chosen, such as "Individual | Corporate".
class SegmentedToggle : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    QList<UiString> labels{};  // keys or text functions, re-read on each text refresh
    int selected = 0;
    std::function<void(int)> onChanged{};  // a tap on another segment
    bool enabled = true;
  };

  explicit SegmentedToggle(Options options, QWidget* parent = nullptr);

  int selected() const { return o_.selected; }
  // Shows the segment as chosen without calling onChanged.
  void setSelected(int index);
  QRect segmentRect(int index) const;
  int count() const { return int(o_.labels.size()); }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;

 private:
  void choose(int index);
  Options o_;
};

}  // namespace tenvora
