#pragma once
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

class QAbstractScrollArea;

namespace tenvora {

// A column of rows `spacing` apart inside an enclosing scroll area, each row's height known for a width
// before it is built. Only the rows in view and a screen above and below exist as widgets: they are made
// as they scroll near and dropped as they leave, so tens of thousands of rows cost what a screenful does.
class LazyRowColumn : public QWidget {
  Q_OBJECT
 public:
  // The height of row `index` at `width`; it is asked once per row and width.
  using RowHeight = std::function<int(int index, int width)>;
  // Builds row `index`; the column owns it.
  using RowFactory = std::function<QWidget*(int index)>;

  explicit LazyRowColumn(int spacing, QWidget* parent = nullptr);
  ~LazyRowColumn() override;

  void setRows(int count, RowHeight height, RowFactory factory);

  int rowCount() const { return count_; }
  // The built row `index`, or null.
  QWidget* rowAt(int index) const;
  // The built rows, in row order.
  std::vector<QWidget*> builtRows() const;
  int rowTop(int index) const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {0, 0}; }

 protected:
  void resizeEvent(QResizeEvent*) override;
  void moveEvent(QMoveEvent*) override;
  void showEvent(QShowEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Tops {
    int width = -1;
    std::vector<int> tops;  // count_ + 1 entries: the last one is the total
  };
  const Tops& topsFor(int width) const;
  int totalFor(int width) const;
  void watchScrollArea();
  void fill();
  void drop(int index);

  int spacing_;
  int count_ = 0;
  RowHeight height_;
  RowFactory factory_;
  mutable Tops tops_;
  mutable std::map<int, int> totals_;  // the layout asks again and again, at a few widths
  std::map<int, QWidget*> rows_;
  QPointer<QAbstractScrollArea> area_;
  QPointer<QWidget> areaContent_;
  bool filling_ = false;
};

}  // namespace tenvora
