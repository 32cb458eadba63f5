/*
 * Lays out sections of equal tiles by arithmetic and keeps tile widgets only near the viewport.
 * The layout setters store their values and end in relayout(), which works out the columns and
 * each section's place, sizes the content, moves the widgets already built and then calls fill().
 * Scrolling runs fill() alone, which reads the places left in placed_, so placed_ has to match
 * sections_ index by index whenever fill() runs.
 */
#include "core/ui/widgets/LazyGrid.h"

#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace tenvora {

LazyGrid::LazyGrid(QWidget* parent) : QScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWidgetResizable(false);
  content_ = new QWidget;
  content_->setObjectName("lazyGridContent");
  setWidget(content_);
  viewport()->setAutoFillBackground(false);
  // Has to follow setWidget(), which turns the content's background filling on.
  content_->setAutoFillBackground(false);
}

void LazyGrid::setTileSize(int maxTileWidth, int tileHeight) {
  maxTileWidth_ = std::max(1, maxTileWidth);
  tileHeight_ = std::max(1, tileHeight);
  relayout();
}

void LazyGrid::setTopWidget(QWidget* top) {
  if (top_) {
    top_->hide();
    top_->deleteLater();
  }
  top_ = top;
  if (top_) {
    top_->setParent(content_);
    // setParent() hides a widget, so it has to be shown again.
    top_->show();
  }
  relayout();
}

void LazyGrid::setBottomSpace(int space) {
  bottomSpace_ = std::max(0, space);
  relayout();
}

void LazyGrid::setOuterMargin(int margin) {
  margin_ = std::max(0, margin);
  relayout();
}

void LazyGrid::setSingleColumn(bool on) {
  singleColumn_ = on;
  relayout();
}

int LazyGrid::innerWidth() const { return std::max(1, viewport()->width() - 2 * margin_); }

// Right to left, column 0 sits at the right: with an inner width of 1000 and four tiles of 244,
// column 0 starts at 1000 - 244 = 756 and column 3 at 1000 - 976 - 24 = 0 (plus the margin).
int LazyGrid::tileX(int col) const {
  if (singleColumn_) return margin_ + (innerWidth() - tileWidth_) / 2;
  return margin_ + (layoutDirection() == Qt::RightToLeft ? innerWidth() - (col + 1) * tileWidth_ - col * kSpacing
                                                         : col * (tileWidth_ + kSpacing));
}

void LazyGrid::setSections(std::vector<Section> sections, TileFactory factory) {
  // Keys are positions in the old sections, so no built widget can be carried over to the new
  // ones.
  tiles_.clear();
  headers_.clear();
  for (auto& s : sections_)
    if (s.header) LazyWidgets<int>::drop(s.header);
  sections_ = std::move(sections);
  factory_ = std::move(factory);
  for (auto& s : sections_)
    if (s.header) {
      s.header->setParent(content_);
      s.header->show();
    }
  relayout();
}

QWidget* LazyGrid::tileAt(int section, int index) const { return tiles_.at({section, index}); }

std::vector<QWidget*> LazyGrid::builtTiles() const { return tiles_.widgets(); }

QWidget* LazyGrid::headerAt(int section) const { return headers_.at(section); }

int LazyGrid::contentHeight() const { return height_; }

void LazyGrid::relayout() {
  const int width = innerWidth();
  // As many columns as tiles of the largest width fit, then the tiles share the width equally.
  if (singleColumn_) {
    columns_ = 1;
    tileWidth_ = std::max(1, std::min(width, maxTileWidth_));
  } else {
    // A width of 1000 and a largest tile of 300 give ceil(1000 / 308) = 4 columns, each (1000 -
    // 24) / 4 = 244 wide.
    columns_ = std::max(1, int(std::ceil(double(width) / double(maxTileWidth_ + kSpacing))));
    tileWidth_ = std::max(1, (width - kSpacing * (columns_ - 1)) / columns_);
  }
  int y = margin_;
  if (top_) {
    topH_ = top_->hasHeightForWidth() ? top_->heightForWidth(width) : top_->sizeHint().height();
    top_->setGeometry(margin_, y, width, topH_);
    y += topH_ + kSpacing;
  }
  placed_.clear();
  for (const auto& s : sections_) {
    Placed p;
    p.top = y;
    if (s.header) {
      p.headerH = s.header->hasHeightForWidth() ? s.header->heightForWidth(width) : s.header->sizeHint().height();
      s.header->setGeometry(margin_, y, width, p.headerH);
      y += p.headerH + kSpacing;
    } else if (s.makeHeader) {
      // The header may not exist yet, so its height comes from the section rather than from a
      // widget.
      p.headerH = s.headerHeight;
      y += p.headerH + kSpacing;
    }
    p.rowsTop = y;
    // Rounds up for a part-filled last row: 10 tiles in 4 columns take 3 rows. A count of 0 gives
    // no rows and no height.
    p.rows = (s.count + columns_ - 1) / columns_;
    if (p.rows > 0) y += p.rows * tileHeight_ + (p.rows - 1) * kSpacing + kSpacing;
    placed_.push_back(p);
  }
  height_ = y + bottomSpace_;
  // placed_ is complete by now because shrinking the content can clamp the scroll bar, which runs
  // scrollContentsBy() and so fill() from inside this call.
  content_->resize(viewport()->width(), std::max(height_, 1));
  for (const auto& [key, tile] : tiles_.all()) {
    const auto& p = placed_[std::size_t(key.first)];
    const int row = key.second / columns_, col = key.second % columns_;
    tile->setGeometry(tileX(col), p.rowsTop + row * (tileHeight_ + kSpacing), tileWidth_, tileHeight_);
  }
  for (const auto& [section, header] : headers_.all()) {
    const auto& p = placed_[std::size_t(section)];
    header->setGeometry(margin_, p.top, width, p.headerH);
  }
  fill();
}

void LazyGrid::fill() {
  if (!factory_) return;
  const int viewH = std::max(1, viewport()->height());
  const int scroll = verticalScrollBar()->value();
  // The rows in view and one row either side: every card built costs the first frame, and a scroll
  // builds the rows it brings near before they are painted.
  const int margin = tileHeight_ + kSpacing;
  const int from = scroll - margin, to = scroll + viewH + margin;
  const int rowStride = tileHeight_ + kSpacing;
  headers_.refill(
      [&](auto near) {
        for (int s = 0; s < int(sections_.size()); ++s) {
          const auto& p = placed_[std::size_t(s)];
          if (sections_[std::size_t(s)].makeHeader && p.top + p.headerH >= from && p.top <= to) near(s);
        }
      },
      [this](const int& s) -> QWidget* {
        QWidget* header = sections_[std::size_t(s)].makeHeader();
        // A null header is not remembered, so the next fill asks again while the section is near.
        if (!header) return nullptr;
        const auto& p = placed_[std::size_t(s)];
        header->setParent(content_);
        header->setGeometry(margin_, p.top, innerWidth(), p.headerH);
        header->show();
        return header;
      });
  tiles_.refill(
      [&](auto near) {
        for (int s = 0; s < int(sections_.size()); ++s) {
          const auto& p = placed_[std::size_t(s)];
          if (p.rows == 0) continue;
          // With rowsTop 0, a stride of 188, scroll 1000 and a view 600 high, the range is 812 to
          // 1788, giving rows 4 to 9.
          const int firstRow = std::max(0, (from - p.rowsTop) / rowStride);
          const int lastRow = std::min(p.rows - 1, (to - p.rowsTop) / rowStride);
          for (int row = firstRow; row <= lastRow; ++row) {
            const int rowTop = p.rowsTop + row * rowStride;
            // Division truncates toward zero, so a section starting just below the range still
            // yields row 0; this check skips it.
            if (rowTop + tileHeight_ < from || rowTop > to) continue;
            for (int col = 0; col < columns_ && row * columns_ + col < sections_[std::size_t(s)].count; ++col)
              near({s, row * columns_ + col});
          }
        }
      },
      [this, rowStride](const std::pair<int, int>& key) -> QWidget* {
        QWidget* tile = factory_(key.first, key.second);
        if (!tile) return nullptr;
        const auto& p = placed_[std::size_t(key.first)];
        tile->setParent(content_);
        // Must agree with the placing in relayout(): tiles that a refill keeps are not moved here.
        tile->setGeometry(tileX(key.second % columns_), p.rowsTop + (key.second / columns_) * rowStride, tileWidth_,
                          tileHeight_);
        tile->show();
        return tile;
      });
}

void LazyGrid::resizeEvent(QResizeEvent* e) {
  QScrollArea::resizeEvent(e);
  relayout();
}

void LazyGrid::scrollContentsBy(int dx, int dy) {
  QScrollArea::scrollContentsBy(dx, dy);
  // Scrolling changes no geometry, so the places from the last relayout() still hold.
  fill();
}

}  // namespace tenvora
