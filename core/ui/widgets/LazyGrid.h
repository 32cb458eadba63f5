#pragma once
#include <QScrollArea>

#include <functional>
#include <map>
#include <vector>

#include "core/ui/widgets/LazyWidgets.h"

namespace tenvora {

// A vertical grid of equal tiles (at most `maxTileWidth` wide, `tileHeight` high, 8 apart) in optional
// sections with header widgets, under an optional top widget. Only the tiles of the rows in view and of one
// row above and below exist as widgets; the others are built when they scroll near and dropped when
// they leave, so a list of thousands builds about as fast as one of thirty.
class LazyGrid : public QScrollArea {
  Q_OBJECT
 public:
  static constexpr int kSpacing = 8;

  struct Section {
    QWidget* header = nullptr;  // owned by the grid; none: the tiles follow the previous section at once
    int count = 0;
    // Instead of `header`: a header of `headerHeight` made when it scrolls near, as the tiles are (thousands
    // of sections cost no widget each).
    std::function<QWidget*()> makeHeader{};
    int headerHeight = 0;
  };
  // Builds the tile `index` of `section`; the grid owns it.
  using TileFactory = std::function<QWidget*(int section, int index)>;

  explicit LazyGrid(QWidget* parent = nullptr);

  void setTileSize(int maxTileWidth, int tileHeight);
  // Shown above the sections, at its height for the grid's width (owned).
  void setTopWidget(QWidget* top);
  // Empty space below the last row.
  void setBottomSpace(int space);
  // Space around the grid's sides and above it, so the outer tiles keep the gap from the edges.
  void setOuterMargin(int margin);
  // One column of tiles at most `maxTileWidth` wide, centred (a list rather than a grid).
  void setSingleColumn(bool on);
  void setSections(std::vector<Section> sections, TileFactory factory);
  void setItems(int count, TileFactory factory) { setSections({Section{nullptr, count}}, std::move(factory)); }

  int columns() const { return columns_; }
  QSize tileSize() const { return {tileWidth_, tileHeight_}; }
  // The tiles that exist now, and one of them (null when it is not built).
  int builtTileCount() const { return tiles_.size(); }
  QWidget* tileAt(int section, int index) const;
  // Every built tile in grid order.
  std::vector<QWidget*> builtTiles() const;
  QWidget* topWidget() const { return top_; }
  // The header of a section with a header factory, when it is built now.
  QWidget* headerAt(int section) const;
  int builtHeaderCount() const { return headers_.size(); }
  // The height of everything (top widget, headers, rows, bottom space).
  int contentHeight() const;

 protected:
  void resizeEvent(QResizeEvent*) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  struct Placed {
    int top = 0;        // y of the section's header
    int headerH = 0;
    int rowsTop = 0;    // y of its first row
    int rows = 0;
  };
  void relayout();
  void fill();
  int innerWidth() const;
  int tileX(int col) const;

  QWidget* content_ = nullptr;
  QWidget* top_ = nullptr;
  int topH_ = 0;
  int maxTileWidth_ = 300;
  int tileHeight_ = 180;
  int tileWidth_ = 300;
  int columns_ = 1;
  int bottomSpace_ = 0;
  int margin_ = 0;
  std::vector<Section> sections_;
  std::vector<Placed> placed_;
  TileFactory factory_;
  LazyWidgets<std::pair<int, int>> tiles_;  // by section and index
  LazyWidgets<int> headers_;  // the built ones of the sections with a header factory
  bool singleColumn_ = false;
  int height_ = 0;
};

}  // namespace tenvora
