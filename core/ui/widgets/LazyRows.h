#pragma once
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

class QAbstractScrollArea;

namespace tenvora {

// A column of rows of known heights (one for all, or one each) with a gap between them, placed inside a page
// that scrolls (it does not scroll itself). It is as high as all its rows, yet only the rows in view and a screen either side exist as
// widgets: the others are built when the page scrolls them near and dropped when they leave, so a table of
// thousands costs about what one of thirty does. Before it is first shown it builds the rows of one screen
// from the top. Until a row is built its place is drawn by the placeholder painter.
class LazyRows : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kFirstRows = 24;

  // Builds row `index`; the column owns it.
  using RowFactory = std::function<QWidget*(int index)>;
  // Draws the gap above row `index` (index >= 1), and the place of a row not built yet.
  using GapPainter = std::function<void(QPainter&, const QRect&)>;
  using PlaceholderPainter = std::function<void(QPainter&, const QRect&, int index)>;

  explicit LazyRows(int gap, QWidget* parent = nullptr);

  void setPainters(GapPainter gap, PlaceholderPainter placeholder);
  // Replaces every row: the built ones are dropped, those in view built anew.
  void setRows(int count, int rowHeight, RowFactory factory);
  // Rows of their own heights.
  void setRows(const std::vector<int>& heights, RowFactory factory);
  // Builds the rows again where they are (new texts after a language or calendar switch).
  void rebuildBuiltRows();

  int count() const { return count_; }
  // The place of row `index` in the column's coordinates.
  int rowTop(int index) const { return tops_[std::size_t(index)]; }
  int rowHeightOf(int index) const { return tops_[std::size_t(index) + 1] - tops_[std::size_t(index)] - gap_; }
  QWidget* rowAt(int index) const;
  // The rows that exist now, in order.
  std::vector<QWidget*> builtRows() const;
  std::vector<int> builtIndexes() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void showEvent(QShowEvent*) override;

 private:
  void scheduleFill();
  void fill();
  void watchScrollingAncestors();
  std::pair<int, int> wantedRange() const;
  int rowAtY(int y) const;
  void replaceRows(RowFactory factory);
  void place(QWidget* row, int index);

  int gap_;
  int count_ = 0;
  std::vector<int> tops_{0};  // tops_[i]: the top of row i; tops_[count]: the height plus one gap
  RowFactory factory_;
  GapPainter gapPainter_;
  PlaceholderPainter placeholderPainter_;
  std::map<int, QWidget*> rows_;
  std::vector<QPointer<QAbstractScrollArea>> watched_;
  bool fillQueued_ = false;
  int minWidth_ = 0;
};

}  // namespace tenvora
