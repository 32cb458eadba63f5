#pragma once
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

#include "core/ui/widgets/LazyWidgets.h"

class QAbstractScrollArea;
class QPainter;

namespace tenvora {

// A column of rows with a gap between them, placed inside a page that scrolls (it does not scroll itself). The
// rows' heights are known before they are built: one for all, one each, or each one's height for a width (the
// column then takes its height for its width, as a label that wraps does). It is as high as all its rows, yet
// only the rows in view and half a screen either side exist as widgets: the others are built when the page
// scrolls them near and dropped when they leave, so a list of tens of thousands costs about what one of thirty
// does. Until a row is built its place is drawn by the placeholder painter.
class LazyRows : public QWidget {
  Q_OBJECT
 public:
  // Rows of known heights are built before the first showing: those of one window's height from the top, at
  // most this many. Rows whose height needs a width wait until the column is shown at its width.
  static constexpr int kFirstRows = 24;
  static constexpr int kFirstHeight = 900;  // the height when the column has no window of its own yet

  // Builds row `index`; the column owns it.
  using RowFactory = std::function<QWidget*(int index)>;
  // The height of row `index` at `width`: asked of every row at the width the column has (again when that
  // changes, and for a row inserted), of the first row alone at a width a layout only considers.
  using RowHeight = std::function<int(int index, int width)>;
  // Draws the gap above row `index` (index >= 1), and the place of a row not built yet.
  using GapPainter = std::function<void(QPainter&, const QRect&)>;
  using PlaceholderPainter = std::function<void(QPainter&, const QRect&, int index)>;

  explicit LazyRows(int gap, QWidget* parent = nullptr);

  void setPainters(GapPainter gap, PlaceholderPainter placeholder);
  // Replaces every row: the built ones are dropped, those in view built anew.
  void setRows(int count, int rowHeight, RowFactory factory);  // all of one height
  void setRows(const std::vector<int>& heights, RowFactory factory);  // each of its own
  void setRows(int count, RowHeight height, RowFactory factory);  // each of its height for the column's width
  // A row added at `index` or removed: the built rows stay and move to their new places, the others follow.
  // The factory (and the height for a width) already answer for the new order. `height` is the new row's when
  // the rows have heights of their own; rows of one height or of heights for a width know it already.
  void insertRow(int index, int height = 0);
  void removeRow(int index);
  // Builds the rows again where they are (new texts after a language or calendar switch).
  void rebuildBuiltRows();

  int count() const { return count_; }
  // The place of row `index` in the column's coordinates (at its width now).
  int rowTop(int index) const;
  int rowHeightOf(int index) const;
  QWidget* rowAt(int index) const { return rows_.at(index); }
  // The rows that exist now, in order.
  std::vector<QWidget*> builtRows() const { return rows_.widgets(); }
  std::vector<int> builtIndexes() const { return rows_.keys(); }

  bool hasHeightForWidth() const override { return bool(heightFor_); }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void moveEvent(QMoveEvent*) override;
  void showEvent(QShowEvent*) override;

 private:
  void scheduleFill();
  void fill();
  void watchScrollingAncestors();
  std::pair<int, int> wantedRange() const;
  int rowAtY(int y) const;
  void replaceRows(RowFactory factory);
  void rowsMoved();
  void place(QWidget* row, int index);
  // The heights at `width` (rows of heights for a width), and the tops they give.
  void measure(int width) const;
  void sumTops() const;
  int total() const { return count_ == 0 ? 0 : tops_.back() - gap_; }

  int gap_;
  int count_ = 0;
  int uniform_ = 0;  // the height of rows all of one height, else 0
  RowHeight heightFor_;
  mutable int measuredWidth_ = -1;        // the width `heights_` hold the rows' heights at
  mutable std::vector<int> heights_;
  mutable std::vector<int> tops_{0};      // tops_[i]: the top of row i; tops_[count]: the height plus one gap
  RowFactory factory_;
  GapPainter gapPainter_;
  PlaceholderPainter placeholderPainter_;
  LazyWidgets<int> rows_;
  std::vector<QPointer<QAbstractScrollArea>> watched_;
  bool fillQueued_ = false;
  bool filling_ = false;
  int minWidth_ = 0;
};

}  // namespace tenvora
