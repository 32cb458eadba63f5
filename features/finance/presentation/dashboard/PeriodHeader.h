#pragma once
#include <QWidget>

#include <functional>

#include "core/foundation/DateTime.h"

namespace tenvora {

// A rounded row: previous arrow, the period's label, next arrow. A tap anywhere else runs the tap action.
class PeriodHeader : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    std::function<QString(const DateTime&)> label;
    std::function<void()> onPrevious;
    std::function<void()> onNext;
    std::function<void()> onTap;
  };
  explicit PeriodHeader(Options options, QWidget* parent = nullptr);

  void setPeriod(const DateTime& period);
  QString labelText() const;
  // The same as a click on each part.
  void pressPrevious() { o_.onPrevious(); }
  void pressNext() { o_.onNext(); }
  void pressLabel() { o_.onTap(); }

  QSize sizeHint() const override { return {300, 48}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  QRectF previousRect() const;
  QRectF nextRect() const;

  Options o_;
  DateTime period_;
};

}  // namespace tenvora
