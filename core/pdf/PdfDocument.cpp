/*
 * Turns a list of blocks into PDF bytes in two passes. The first flattens columns, measures the
 * blocks at the content width and gives each piece a page and a vertical position, without
 * drawing. The second walks the pieces in page order, paints them and adds the footer. The passes
 * are separate because the footer is told the page count, which is known only once everything is
 * placed.
 */
#include "core/pdf/PdfDocument.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace tenvora {
namespace {

// One placed piece: a whole block, or rows [from, to) of a table.
struct Placed {
  // Counts from 0, while footers and progress get pages from 1.
  int page;
  qreal y;
  // Borrowed: the flattened block list in renderPdfDocument keeps the node alive until painting is
  // over.
  PdfNode* node;
  // -1 in from marks a whole block and selects paint() over paintRows().
  int from = -1, to = -1;
  bool withHeader = false;
};

// Recurses, so nested columns are opened too and pages can break between their children. Spacing
// becomes gap blocks between children but not after the last: three plain children with spacing 6
// give five blocks.
void flatten(const PdfBlock& block, std::vector<PdfBlock>& out) {
  if (auto* column = dynamic_cast<PdfColumn*>(block.get())) {
    const auto& children = column->children();
    for (size_t i = 0; i < children.size(); ++i) {
      flatten(children[i], out);
      if (column->spacing() > 0 && i + 1 < children.size()) out.push_back(pdfGap(column->spacing()));
    }
    return;
  }
  out.push_back(block);
}

}  // namespace

Result<QByteArray> renderPdfDocument(const std::vector<PdfBlock>& body, const PdfFooterBuilder& footer,
                                     const PdfPageSetup& setup, const QString& title, const PdfPageProgress& progress) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly)) return Failure::server("Could not open the PDF buffer");
  QPdfWriter writer(&buffer);
  // At 72 dots per inch one device unit is one point, so margins and heights need no conversion.
  writer.setResolution(72);
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  writer.setCreator(QStringLiteral("Tenvora"));
  if (!title.isEmpty()) writer.setTitle(title);

  const qreal pageW = writer.width(), pageH = writer.height();
  const qreal contentW = pageW - setup.margins.left() - setup.margins.right();
  // The footer's height, measured with a wide page count.
  qreal footerH = 0;
  if (footer) {
    PdfBlock probe = footer(999, 999);
    footerH = probe ? probe->layout(contentW, &writer) : 0;
  }
  const qreal top = setup.margins.top();
  // With a footer 12 high, a gap of 10 and a bottom margin of 40, content ends 62 above the page
  // edge.
  const qreal bottom = pageH - setup.margins.bottom() - (footer ? footerH + setup.footerGap : 0);

  std::vector<PdfBlock> blocks;
  for (const PdfBlock& block : body) flatten(block, blocks);

  std::vector<Placed> placed;
  int page = 0;
  qreal y = top;
  auto newPage = [&] {
    ++page;
    y = top;
  };
  // Every top-level block is laid out at the same width: a heading's look-ahead and the placing
  // share one layout.
  std::vector<qreal> heights(blocks.size(), -1);
  auto heightOf = [&](size_t index) {
    if (heights[index] < 0) heights[index] = blocks[index]->layout(contentW, &writer);
    return heights[index];
  };
  // The height a block needs at least on the page it starts: a table its header and first row.
  auto leadHeight = [&](size_t index) {
    const qreal h = heightOf(index);
    if (auto* table = dynamic_cast<PdfTable*>(blocks[index].get()); table && table->rowCount() > table->headerRows())
      return table->headerHeight() + table->rowHeight(table->headerRows());
    return h;
  };
  for (size_t index = 0; index < blocks.size(); ++index) {
    const PdfBlock& block = blocks[index];
    if (dynamic_cast<PdfPageBreak*>(block.get())) {
      // A break at the top of a page does nothing, so several in a row leave no blank pages
      // between.
      if (y > top) newPage();
      continue;
    }
    // Adds up this block, the kept blocks and spacers after it, and the first block that is
    // neither. A heading of 20, a gap of 6 and a table whose header and first row take 40 need 66;
    // with 50 left the page turns before the heading.
    if (block->keepWithNext && y > top) {
      qreal needed = 0;
      for (size_t k = index; k < blocks.size(); ++k) {
        if (dynamic_cast<PdfPageBreak*>(blocks[k].get())) break;
        needed += leadHeight(k);
        const bool spacer = dynamic_cast<PdfSpace*>(blocks[k].get()) != nullptr;
        if (!blocks[k]->keepWithNext && !spacer) break;
      }
      // A group taller than a whole page stays where it is, as a new page could not hold it
      // either.
      if (needed > bottom - y && needed <= bottom - top) newPage();
    }
    const qreal h = heightOf(index);
    auto* table = dynamic_cast<PdfTable*>(block.get());
    if (!table || h <= bottom - y) {
      // Anything but a table is never split; one taller than a page is still placed whole, at the
      // top.
      if (h > bottom - y && y > top) newPage();
      placed.push_back({page, y, block.get()});
      y += h;
      continue;
    }
    // A table that does not fit: as many whole rows per page as fit, the header on each piece.
    const qreal header = table->headerHeight();
    int row = table->headerRows();
    const int rows = table->rowCount();
    // Only header rows, so there is nothing to split: the piece has an empty row range and draws
    // the header alone.
    if (row >= rows) {
      if (y > top && header > bottom - y) newPage();
      placed.push_back({page, y, block.get(), row, rows, true});
      y += header;
      continue;
    }
    while (row < rows) {
      // With 100 left, a header of 20 and rows of 30, used goes 20, 50, 80 and stops: two rows go
      // on this page.
      qreal used = header;
      int end = row;
      while (end < rows && used + table->rowHeight(end) <= bottom - y) used += table->rowHeight(end++);
      // No row fits. The page turns once, and at the top a row is taken regardless, so the loop
      // cannot run forever.
      if (end == row) {
        if (y > top) {
          newPage();
          continue;
        }
        used += table->rowHeight(end++);  // a row taller than a page stands alone
      }
      placed.push_back({page, y, block.get(), row, end, true});
      y += used;
      row = end;
      if (row < rows) newPage();
    }
  }
  const int pageCount = page + 1;

  QPainter painter;
  if (!painter.begin(&writer)) return Failure::server("Could not start the PDF page");
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  size_t next = 0;
  for (int p = 0; p < pageCount; ++p) {
    // The first page is open once painting begins, so only later ones are asked for.
    if (p > 0) writer.newPage();
    for (; next < placed.size() && placed[next].page == p; ++next) {
      const Placed& piece = placed[next];
      const QPointF origin(setup.margins.left(), piece.y);
      // Only tables are placed with a row range, which is what makes the cast valid.
      if (piece.from >= 0) static_cast<PdfTable*>(piece.node)->paintRows(painter, origin, piece.from, piece.to, piece.withHeader);
      else piece.node->paint(painter, origin);
    }
    if (footer) {
      PdfBlock block = footer(p + 1, pageCount);
      if (block) {
        const qreal h = block->layout(contentW, &writer);
        // Measured anew for each page, so the footer's lower edge rests on the bottom margin even
        // if its height differs from the probe's.
        block->paint(painter, QPointF(setup.margins.left(), pageH - setup.margins.bottom() - h));
      }
    }
    if (progress && !progress(p + 1, pageCount)) {
      painter.end();
      return Failure::cache(kPdfCancelled);
    }
  }
  if (!painter.end()) return Failure::server("Could not finish the PDF document");
  buffer.close();
  if (bytes.isEmpty()) return Failure::server("The PDF writer produced no bytes");
  return bytes;
}

}  // namespace tenvora
