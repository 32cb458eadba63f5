#pragma once
#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QPointF>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/pdf/PdfTextStyle.h"

class QPainter;
class QTextLayout;
class QPaintDevice;

namespace tenvora {

// The blocks of a PDF page: each lays itself out at a width (measuring with the document's
// device) and paints at an origin in points.
class PdfNode {
 public:
  virtual ~PdfNode() = default;
  // Lays out at the width it is given; returns and keeps the height.
  virtual qreal layout(qreal width, QPaintDevice* device) = 0;
  virtual void paint(QPainter& painter, QPointF origin) const = 0;
  // The width the block wants when nothing constrains it; none: as wide as it is given.
  virtual std::optional<qreal> naturalWidth(QPaintDevice*) const { return std::nullopt; }
  // Grows the laid-out height to h (rows of equal height); blocks without a frame ignore it.
  virtual void stretchTo(qreal) {}
  qreal width() const { return width_; }
  qreal height() const { return height_; }
  // At the top level, moves to the next page together with the start of the block after it.
  bool keepWithNext = false;

 protected:
  qreal width_ = 0;
  qreal height_ = 0;
};
using PdfBlock = std::shared_ptr<PdfNode>;

enum class PdfAlign { left, center, right, justify };

struct PdfRun {
  QString text;
  PdfTextStyle style;
  QUrl link{};  // a link annotation over the run when set
};

// Wrapped text of one or more runs.
class PdfText : public PdfNode {
 public:
  PdfText(std::vector<PdfRun> runs, PdfAlign align = PdfAlign::left);
  qreal layout(qreal width, QPaintDevice* device) override;
  void paint(QPainter& painter, QPointF origin) const override;
  std::optional<qreal> naturalWidth(QPaintDevice* device) const override;
  QString plainText() const;

 private:
  std::shared_ptr<QTextLayout> build(QPaintDevice* device, qreal width, bool wrap) const;
  // One plain run on one line: measured and drawn without a text layout of its own.
  bool simple() const;
  std::vector<PdfRun> runs_;
  PdfAlign align_;
  std::shared_ptr<QTextLayout> layout_;
  qreal simpleWidth_ = -1;  // the run's advance while it is drawn the simple way
  qreal simpleAscent_ = 0;
  // A row asks its columns' natural widths more than once while it lays out: shaped once per device.
  mutable const QPaintDevice* naturalDevice_ = nullptr;
  mutable int naturalDpi_ = 0;
  mutable qreal natural_ = 0;
};

PdfBlock pdfText(const QString& text, const PdfTextStyle& style, PdfAlign align = PdfAlign::left);
PdfBlock pdfRuns(std::vector<PdfRun> runs, PdfAlign align = PdfAlign::left);

// Empty space.
class PdfSpace : public PdfNode {
 public:
  PdfSpace(qreal height, qreal width = 0) : h_(height), w_(width) {}
  qreal layout(qreal width, QPaintDevice*) override {
    width_ = w_ > 0 ? w_ : width;
    return height_ = h_;
  }
  void paint(QPainter&, QPointF) const override {}
  std::optional<qreal> naturalWidth(QPaintDevice*) const override { return w_; }

 private:
  qreal h_, w_;
};
PdfBlock pdfGap(qreal height);
// The block, marked to stay with the block that follows it (a heading and its table).
PdfBlock keptWithNext(PdfBlock block);

struct PdfLine {
  qreal width = 0;
  QColor color = Qt::black;
  bool isSet() const { return width > 0; }
};

struct PdfBoxStyle {
  std::optional<QColor> fill{};
  std::vector<QColor> gradient{};  // left to right, evenly spread; takes the place of fill
  PdfLine left{}, top{}, right{}, bottom{};
  qreal radius = 0;
  QMarginsF padding{};
  std::optional<qreal> fixedWidth{};
  std::optional<qreal> fixedHeight{};
  bool shrinkToContent = false;  // as wide as its content instead of the width given
  PdfAlign placement = PdfAlign::left;  // where a narrower box stands in the width given
  PdfAlign contentPlacement = PdfAlign::left;  // where a narrower content stands inside
  bool centerContentVertically = false;
};
PdfLine pdfSide(qreal width, const QColor& color);
// The same line on all four sides.
void setAllSides(PdfBoxStyle& style, PdfLine line);

// A filled, ruled, padded frame around one block (or none).
class PdfBox : public PdfNode {
 public:
  PdfBox(PdfBlock child, PdfBoxStyle style) : child_(std::move(child)), s_(std::move(style)) {}
  qreal layout(qreal width, QPaintDevice* device) override;
  void paint(QPainter& painter, QPointF origin) const override;
  std::optional<qreal> naturalWidth(QPaintDevice* device) const override;
  void stretchTo(qreal h) override;

 private:
  PdfBlock child_;
  PdfBoxStyle s_;
  qreal offsetX_ = 0;  // placement inside the width given
  qreal outerWidth_ = 0;
  qreal childX_ = 0, childY_ = 0;
};
PdfBlock pdfBox(PdfBlock child, PdfBoxStyle style);

// One item of a row: a fixed width, a share of what the fixed and natural items leave, or its
// natural width.
struct PdfRowItem {
  PdfBlock block;
  enum class Kind { fixed, flex, natural } kind = Kind::flex;
  qreal value = 1;
};
PdfRowItem fixedItem(PdfBlock block, qreal width);
PdfRowItem flexItem(PdfBlock block, qreal share = 1);
PdfRowItem naturalItem(PdfBlock block);

enum class PdfCross { start, center, end, stretch };
enum class PdfMain { start, spaceBetween, end, center };

class PdfRow : public PdfNode {
 public:
  PdfRow(std::vector<PdfRowItem> items, qreal spacing = 0, PdfCross cross = PdfCross::start,
         PdfMain main = PdfMain::start)
      : items_(std::move(items)), spacing_(spacing), cross_(cross), main_(main) {}
  qreal layout(qreal width, QPaintDevice* device) override;
  void paint(QPainter& painter, QPointF origin) const override;
  std::optional<qreal> naturalWidth(QPaintDevice* device) const override;

 private:
  std::vector<PdfRowItem> items_;
  qreal spacing_;
  PdfCross cross_;
  PdfMain main_;
  std::vector<QPointF> positions_;
};
PdfBlock pdfRow(std::vector<PdfRowItem> items, qreal spacing = 0, PdfCross cross = PdfCross::start,
                PdfMain main = PdfMain::start);

// Blocks stacked top to bottom; narrower blocks stand at the start, centre or end of the width.
class PdfColumn : public PdfNode {
 public:
  PdfColumn(std::vector<PdfBlock> children, PdfCross cross = PdfCross::stretch, qreal spacing = 0)
      : children_(std::move(children)), cross_(cross), spacing_(spacing) {}
  qreal layout(qreal width, QPaintDevice* device) override;
  void paint(QPainter& painter, QPointF origin) const override;
  std::optional<qreal> naturalWidth(QPaintDevice* device) const override;
  const std::vector<PdfBlock>& children() const { return children_; }
  qreal spacing() const { return spacing_; }

 private:
  std::vector<PdfBlock> children_;
  PdfCross cross_;
  qreal spacing_;
  std::vector<QPointF> positions_;
};
PdfBlock pdfColumn(std::vector<PdfBlock> children, PdfCross cross = PdfCross::stretch, qreal spacing = 0);

// A picture fitted (contained) into a box of the given size.
class PdfImage : public PdfNode {
 public:
  PdfImage(QImage image, qreal boxWidth, qreal boxHeight) : image_(std::move(image)), w_(boxWidth), h_(boxHeight) {}
  qreal layout(qreal, QPaintDevice*) override {
    width_ = w_;
    return height_ = h_;
  }
  void paint(QPainter& painter, QPointF origin) const override;
  std::optional<qreal> naturalWidth(QPaintDevice*) const override { return w_; }

 private:
  QImage image_;
  qreal w_, h_;
};

// A table whose rows are kept whole; the first `headerRows` rows repeat on every page it spans.
struct PdfColumnWidth {
  bool fixed = false;
  qreal value = 1;  // points when fixed, else a share of the rest
};
struct PdfTableRow {
  std::vector<PdfBlock> cells;
  std::optional<QColor> fill{};
};
struct PdfTableLines {
  PdfLine outer{};
  PdfLine horizontal{};  // between rows
  PdfLine vertical{};    // between columns
};

// Makes body row `index` (from 0, the first row below the header rows) each time it is laid out or painted.
using PdfRowMaker = std::function<PdfTableRow(int index)>;

class PdfTable : public PdfNode {
 public:
  PdfTable(std::vector<PdfColumnWidth> columns, std::vector<PdfTableRow> rows, PdfTableLines lines, int headerRows)
      : columns_(std::move(columns)), rows_(std::move(rows)), lines_(lines), headerRows_(headerRows) {}
  // The header rows kept, `bodyRows` rows made on demand: a long table holds its row heights, not its cells.
  PdfTable(std::vector<PdfColumnWidth> columns, std::vector<PdfTableRow> headerRows, int bodyRows, PdfRowMaker makeRow,
           PdfTableLines lines)
      : columns_(std::move(columns)),
        rows_(std::move(headerRows)),
        lines_(lines),
        headerRows_(int(rows_.size())),
        madeRows_(bodyRows),
        makeRow_(std::move(makeRow)) {}
  // Laid out again only at another width or device.
  qreal layout(qreal width, QPaintDevice* device) override;
  void paint(QPainter& painter, QPointF origin) const override { paintRows(painter, origin, headerRows_, rowCount(), true); }
  // Rows [from, to) below the header rows (repeated when withHeader); returns the height drawn.
  qreal paintRows(QPainter& painter, QPointF origin, int from, int to, bool withHeader) const;
  int rowCount() const { return int(rows_.size()) + madeRows_; }
  int headerRows() const { return headerRows_; }
  qreal rowHeight(int row) const { return rowHeights_[size_t(row)]; }
  qreal headerHeight() const;

 private:
  // Lays the row's cells out at the column widths and gives them the row's height; returns it.
  qreal layoutRow(PdfTableRow& row, QPaintDevice* device) const;
  std::vector<PdfColumnWidth> columns_;
  std::vector<PdfTableRow> rows_;
  PdfTableLines lines_;
  int headerRows_;
  int madeRows_ = 0;
  PdfRowMaker makeRow_;
  std::vector<qreal> columnX_;
  std::vector<qreal> columnW_;
  std::vector<qreal> rowHeights_;
  qreal laidOutWidth_ = -1;
  QPaintDevice* laidOutDevice_ = nullptr;
};

// Starts the next page.
class PdfPageBreak : public PdfNode {
 public:
  qreal layout(qreal width, QPaintDevice*) override {
    width_ = width;
    return height_ = 0;
  }
  void paint(QPainter&, QPointF) const override {}
};

}  // namespace tenvora
