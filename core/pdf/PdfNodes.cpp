/*
 * Lays out and paints the block tree of a PDF page: text, boxes, rows, columns, images and tables.
 * A parent hands widths down through layout(), gets heights back and keeps the children's
 * positions. paint() then walks the same tree with those kept positions, so layout() has to run
 * first and run again when the width changes. naturalWidth() is the side question parents ask when
 * a child may be narrower than the space on offer; an empty answer means it fills what it is
 * given. Shaped text is shared between text blocks through a store private to each thread.
 */
#include "core/pdf/PdfNodes.h"

#include <QHash>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tenvora {
namespace {

Qt::Alignment qtAlign(PdfAlign a) {
  switch (a) {
    case PdfAlign::center: return Qt::AlignHCenter;
    case PdfAlign::right: return Qt::AlignRight;
    case PdfAlign::justify: return Qt::AlignJustify;
    case PdfAlign::left: break;
  }
  return Qt::AlignLeft;
}

// Free space of 40 gives 20 for center and 40 for right; left and justify give 0. Content wider
// than its space has negative free space and starts at the left edge, so it overflows to the right
// only.
qreal placeOffset(PdfAlign placement, qreal free) {
  if (free <= 0) return 0;
  if (placement == PdfAlign::center) return free / 2;
  if (placement == PdfAlign::right) return free;
  return 0;
}

}  // namespace

// ---- text

PdfText::PdfText(std::vector<PdfRun> runs, PdfAlign align) : runs_(std::move(runs)), align_(align) {
  // QTextLayout breaks lines at LineSeparator and not at '\n'. The swap is one character for one,
  // so run lengths still match the format ranges set in build(), and simple() only has one
  // character to look for.
  for (PdfRun& run : runs_) run.text.replace('\n', QChar::LineSeparator);
}

QString PdfText::plainText() const {
  QString all;
  for (const PdfRun& run : runs_) all += run.text;
  return all;
}

namespace {

// Layouts kept per thread before the store starts again: bounded however long a document runs.
constexpr int kMaxKeptLayouts = 500;

// What a text's layout depends on: its runs' texts, looks, colours and links, the alignment, the wrap width
// and the resolution of the device.
QString layoutKey(const std::vector<PdfRun>& runs, PdfAlign align, qreal width, bool wrap, int dpi) {
  // Without wrapping the width is written as 0, since it does not affect the result. Seventeen
  // digits keep any two different doubles apart, so close widths never share a layout.
  QString key = QString::number(int(align)) + QChar(wrap ? 'w' : '-') + QString::number(wrap ? width : 0, 'g', 17) +
                QChar(0x1e) + QString::number(dpi);
  for (const PdfRun& run : runs) {
    const PdfTextStyle& s = run.style;
    // The control characters between the fields stop neighbouring values from running together:
    // runs "ab" and "c" must not give the same key as "a" and "bc". A new style property that
    // changes the look of the text has to be added here, or texts differing only in it would share
    // a layout.
    key += QChar(0x1d) + run.text + QChar(0x1f) + s.families.join(QChar(0x1c)) + QChar(0x1f) +
           QString::number(s.size, 'g', 17) + QChar(s.bold ? 'b' : '-') + QChar(s.italic ? 'i' : '-') +
           QChar(s.underline ? 'u' : '-') + QString::number(s.lineHeight, 'g', 17) + QChar(0x1f) +
           QString::number(quint64(s.color.rgba64()), 16) + QChar(0x1f) + run.link.toString();
  }
  return key;
}

}  // namespace

// A document repeats its wrapped and linked texts (the maker's link under every header): the same text,
// width and resolution share one layout, shaped once.
std::shared_ptr<QTextLayout> PdfText::build(QPaintDevice* device, qreal width, bool wrap) const {
  // One store per thread, so no lock is needed. The layouts are shared between blocks and must not
  // be changed once they are stored.
  thread_local QHash<QString, std::shared_ptr<QTextLayout>> kept;
  const QString key = layoutKey(runs_, align_, width, wrap, device ? device->logicalDpiY() : 0);
  if (auto it = kept.constFind(key); it != kept.constEnd()) return *it;
  // Clearing drops only the store's own references; a block that holds a layout in layout_ keeps
  // it alive and can still paint it.
  if (kept.size() >= kMaxKeptLayouts) kept.clear();
  auto layout = std::make_shared<QTextLayout>(plainText(), runs_.empty() ? QFont() : runs_.front().style.font(), device);
  QTextOption option(qtAlign(align_));
  option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  option.setUseDesignMetrics(true);
  option.setTextDirection(Qt::LeftToRight);
  layout->setTextOption(option);
  // Keeps the glyphs shaped for the layout, so painting does not shape the text again.
  layout->setCacheEnabled(true);
  QList<QTextLayout::FormatRange> formats;
  // Format ranges count characters in the joined text of plainText(), so the runs must be visited
  // in the same order. Runs of 6 and 3 characters get the ranges starting at 0 and at 6.
  int start = 0;
  for (const PdfRun& run : runs_) {
    QTextLayout::FormatRange range;
    range.start = start;
    range.length = int(run.text.size());
    range.format.setFont(run.style.font());
    range.format.setForeground(run.style.color);
    if (run.style.underline) {
      range.format.setFontUnderline(true);
      range.format.setUnderlineColor(run.style.color);
    }
    if (run.link.isValid()) {
      range.format.setAnchor(true);
      range.format.setAnchorHref(run.link.toString());
    }
    formats << range;
    start += range.length;
  }
  layout->setFormats(formats);
  // One line step serves the whole text, made from the largest factor and the largest size even
  // when they come from different runs: size 10 with factor 1.5 beside size 14 without one gives
  // 14 * 1.5 = 21.
  qreal lineFactor = 0, size = 0;
  for (const PdfRun& run : runs_) {
    lineFactor = std::max(lineFactor, run.style.lineHeight);
    size = std::max(size, run.style.size);
  }
  layout->beginLayout();
  qreal y = 0;
  for (;;) {
    QTextLine line = layout->createLine();
    if (!line.isValid()) break;
    // The width must be set before the height is read, as it decides which text falls on the line.
    // Unwrapped lines get a width no real text reaches; wrapped ones get at least 1.
    line.setLineWidth(wrap ? std::max<qreal>(width, 1) : 1e6);
    // The step never falls below the line's own height, so a small factor cannot make lines
    // overlap. The extra is split above and below: a 12 high line with a step of 15 is placed 1.5
    // down, and the next line's step begins at 15.
    const qreal step = lineFactor > 0 ? std::max(line.height(), size * lineFactor) : line.height();
    line.setPosition(QPointF(0, y + (step - line.height()) / 2));
    y += step;
  }
  layout->endLayout();
  kept.insert(key, layout);
  return layout;
}

// Rules out whatever a single measured and drawn line cannot show: several runs, links,
// underlines, a line height factor, justified text and forced breaks. A text without runs is not
// simple either and goes through build().
bool PdfText::simple() const {
  if (runs_.size() != 1) return false;
  const PdfRun& run = runs_.front();
  return !run.link.isValid() && !run.style.underline && run.style.lineHeight <= 0 && align_ != PdfAlign::justify &&
         !run.text.contains(QChar::LineSeparator);
}

qreal PdfText::layout(qreal width, QPaintDevice* device) {
  // Both results of an earlier layout are dropped first, because paint() picks its way by
  // simpleWidth_: 0 or more means the direct way, -1 the shaped layout.
  simpleWidth_ = -1;
  layout_.reset();
  if (simple()) {
    const auto m = runs_.front().style.measureLine(runs_.front().text, device);
    // A simple run that does not fit has to wrap, so it falls through to build().
    if (m.advance <= width) {
      simpleWidth_ = m.advance;
      simpleAscent_ = m.ascent;
      width_ = width;
      return height_ = m.ascent + m.descent;
    }
  }
  layout_ = build(device, width, true);
  width_ = width;
  qreal bottom = 0;
  for (int i = 0; i < layout_->lineCount(); ++i) bottom = std::max(bottom, layout_->lineAt(i).rect().bottom());
  if (layout_->lineCount() > 0 && runs_.size() && runs_.front().style.lineHeight > 0) {
    const QTextLine last = layout_->lineAt(layout_->lineCount() - 1);
    const qreal step = std::max(last.height(), runs_.front().style.size * runs_.front().style.lineHeight);
    bottom = std::max(bottom, last.y() - (step - last.height()) / 2 + step);
  }
  return height_ = bottom;
}

std::optional<qreal> PdfText::naturalWidth(QPaintDevice* device) const {
  if (simple()) {
    // Rounded up to a hundredth plus 0.01, so that a layout at exactly this width still fits on
    // one line despite rounding errors: 41.237 becomes 41.25.
    return std::ceil(runs_.front().style.measureLine(runs_.front().text, device).advance * 100) / 100 + 0.01;
  }
  const int dpi = device ? device->logicalDpiY() : 0;
  // The resolution is compared as well as the device, since it can change on the same device.
  // Without a device nothing is reused here.
  if (naturalDevice_ && naturalDevice_ == device && naturalDpi_ == dpi) return natural_;
  // Unwrapped text still has several lines when it contains forced breaks; the widest one counts.
  const auto layout = build(device, 0, false);
  qreal w = 0;
  for (int i = 0; i < layout->lineCount(); ++i) w = std::max(w, layout->lineAt(i).naturalTextWidth());
  natural_ = std::ceil(w * 100) / 100 + 0.01;
  naturalDevice_ = device;
  naturalDpi_ = dpi;
  return natural_;
}

void PdfText::paint(QPainter& painter, QPointF origin) const {
  // The direct way has no layout to align the text, so it is shifted here inside width_, and drawn
  // from the baseline, which lies simpleAscent_ below the top. The pen is set only when it differs
  // and is not put back afterwards.
  if (simpleWidth_ >= 0) {
    const PdfRun& run = runs_.front();
    qreal x = origin.x();
    if (align_ == PdfAlign::center) x += (width_ - simpleWidth_) / 2;
    else if (align_ == PdfAlign::right) x += width_ - simpleWidth_;
    if (painter.pen().color() != run.style.color || painter.pen().style() != Qt::SolidLine) painter.setPen(run.style.color);
    run.style.drawLine(painter, run.text, QPointF(x, origin.y() + simpleAscent_));
    return;
  }
  if (!layout_) return;
  if (!runs_.empty()) painter.setPen(runs_.front().style.color);
  layout_->draw(&painter, origin);
}

PdfBlock pdfText(const QString& text, const PdfTextStyle& style, PdfAlign align) {
  return std::make_shared<PdfText>(std::vector<PdfRun>{{text, style}}, align);
}
PdfBlock pdfRuns(std::vector<PdfRun> runs, PdfAlign align) { return std::make_shared<PdfText>(std::move(runs), align); }
PdfBlock pdfGap(qreal height) { return std::make_shared<PdfSpace>(height); }
// The flag is set on the block itself, not on a copy, so it holds wherever the same block is used.
// The block must not be null.
PdfBlock keptWithNext(PdfBlock block) {
  block->keepWithNext = true;
  return block;
}

// ---- box

PdfLine pdfSide(qreal width, const QColor& color) { return {width, color}; }
void setAllSides(PdfBoxStyle& style, PdfLine line) { style.left = style.top = style.right = style.bottom = line; }

// A fixed width wins over the content. Otherwise a child of 40 with padding 5 and lines of 1 on
// both sides gives 52; a child without a natural width leaves the box without one too.
std::optional<qreal> PdfBox::naturalWidth(QPaintDevice* device) const {
  if (s_.fixedWidth) return s_.fixedWidth;
  const auto inner = child_ ? child_->naturalWidth(device) : std::optional<qreal>(0);
  if (!inner) return std::nullopt;
  return *inner + s_.padding.left() + s_.padding.right() + s_.left.width + s_.right.width;
}

// Works from the outside in: the outer width, then the insets of padding and lines, then the child
// in what is left. Fixed and shrunk widths are capped at the width given.
qreal PdfBox::layout(qreal width, QPaintDevice* device) {
  qreal outer = width;
  if (s_.fixedWidth) outer = std::min(*s_.fixedWidth, width);
  else if (s_.shrinkToContent) {
    if (const auto n = naturalWidth(device)) outer = std::min(*n, width);
  }
  outerWidth_ = outer;
  offsetX_ = placeOffset(s_.placement, width - outer);
  const qreal insetL = s_.padding.left() + s_.left.width, insetR = s_.padding.right() + s_.right.width;
  const qreal insetT = s_.padding.top() + s_.top.width, insetB = s_.padding.bottom() + s_.bottom.width;
  const qreal inner = std::max<qreal>(0, outer - insetL - insetR);
  qreal childH = 0, childW = inner;
  if (child_) {
    // A child given the full inner width would leave nothing to shift, so it is narrowed to its
    // natural width before being placed. With an outer width of 200, padding 10 and lines of 1,
    // the inner width is 178; a centred child of 50 starts at 11 + 64 = 75.
    if (s_.contentPlacement != PdfAlign::left) {
      if (const auto n = child_->naturalWidth(device)) childW = std::min(*n, inner);
    }
    childH = child_->layout(childW, device);
  }
  childX_ = insetL + placeOffset(s_.contentPlacement, inner - childW);
  childY_ = insetT;
  width_ = width;
  // A fixed height is taken as it is, even when the child is taller; the child is not clipped.
  height_ = s_.fixedHeight ? *s_.fixedHeight : childH + insetT + insetB;
  if (s_.centerContentVertically) childY_ = insetT + std::max<qreal>(0, (height_ - insetT - insetB - childH) / 2);
  return height_;
}

// Only grows the box, and only after layout(). Centred content moves down by half the growth, so
// going from 20 to 30 moves it by 5; calling again with the same height changes nothing. The child
// itself is not stretched.
void PdfBox::stretchTo(qreal h) {
  if (h <= height_) return;
  if (s_.centerContentVertically && child_) childY_ += (h - height_) / 2;
  height_ = h;
}

void PdfBox::paint(QPainter& painter, QPointF origin) const {
  const QRectF rect(origin.x() + offsetX_, origin.y(), outerWidth_, height_);
  const bool framed = s_.fill || !s_.gradient.empty() || s_.left.isSet() || s_.top.isSet() || s_.right.isSet() ||
                      s_.bottom.isSet();
  if (!framed) {  // a plain padding box: no state for the writer to save
    if (child_) child_->paint(painter, QPointF(rect.left() + childX_, rect.top() + childY_));
    return;
  }
  painter.save();
  painter.setPen(Qt::NoPen);
  QPainterPath path;
  if (s_.radius > 0) path.addRoundedRect(rect, s_.radius, s_.radius);
  else path.addRect(rect);
  if (!s_.gradient.empty()) {
    QLinearGradient g(rect.topLeft(), rect.topRight());
    const size_t n = s_.gradient.size();
    // Stops run evenly from 0 to 1, so three colours stand at 0, 0.5 and 1. A single colour is
    // handled apart, as n - 1 would divide by zero.
    for (size_t i = 0; i < n; ++i) g.setColorAt(n == 1 ? 0 : qreal(i) / qreal(n - 1), s_.gradient[i]);
    painter.fillPath(path, g);
  } else if (s_.fill) {
    painter.fillPath(path, *s_.fill);
  }
  // Four equal sides are stroked as one outline, which can follow rounded corners; sides that
  // differ are filled as separate strips.
  const bool uniform = s_.left.isSet() && s_.left.width == s_.top.width && s_.left.width == s_.right.width &&
                       s_.left.width == s_.bottom.width && s_.left.color == s_.top.color &&
                       s_.left.color == s_.right.color && s_.left.color == s_.bottom.color;
  if (uniform) {
    const qreal w = s_.left.width;
    QPen pen(s_.left.color, w);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A stroke lies half on each side of its path, so the path moves in by half the line width to
    // keep the line inside the box. The radius shrinks by the same amount: radius 6 with a line of
    // 2 is stroked at 5, and its outer edge meets the fill's corner of 6.
    const QRectF inset = rect.adjusted(w / 2, w / 2, -w / 2, -w / 2);
    if (s_.radius > 0) painter.drawRoundedRect(inset, std::max<qreal>(0, s_.radius - w / 2), std::max<qreal>(0, s_.radius - w / 2));
    else painter.drawRect(inset);
  } else {
    if (s_.top.isSet()) painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), s_.top.width), s_.top.color);
    if (s_.bottom.isSet())
      painter.fillRect(QRectF(rect.left(), rect.bottom() - s_.bottom.width, rect.width(), s_.bottom.width), s_.bottom.color);
    if (s_.right.isSet())
      painter.fillRect(QRectF(rect.right() - s_.right.width, rect.top(), s_.right.width, rect.height()), s_.right.color);
    if (s_.left.isSet()) painter.fillRect(QRectF(rect.left(), rect.top(), s_.left.width, rect.height()), s_.left.color);
  }
  // Restored before the child is painted, so the child starts with the caller's pen and brush and
  // not the frame's.
  painter.restore();
  if (child_) child_->paint(painter, QPointF(rect.left() + childX_, rect.top() + childY_));
}

PdfBlock pdfBox(PdfBlock child, PdfBoxStyle style) { return std::make_shared<PdfBox>(std::move(child), std::move(style)); }

// ---- row

PdfRowItem fixedItem(PdfBlock block, qreal width) { return {std::move(block), PdfRowItem::Kind::fixed, width}; }
PdfRowItem flexItem(PdfBlock block, qreal share) { return {std::move(block), PdfRowItem::Kind::flex, share}; }
PdfRowItem naturalItem(PdfBlock block) { return {std::move(block), PdfRowItem::Kind::natural, 0}; }

std::optional<qreal> PdfRow::naturalWidth(QPaintDevice* device) const {
  // Counted as qreal because an unsigned size of 0 minus 1 would wrap to a huge number. Flex items
  // count with their block's natural width, not their share.
  qreal sum = spacing_ * std::max<qreal>(0, qreal(items_.size()) - 1);
  for (const PdfRowItem& item : items_) {
    if (item.kind == PdfRowItem::Kind::fixed) sum += item.value;
    else if (const auto n = item.block->naturalWidth(device)) sum += *n;
    else return std::nullopt;
  }
  return sum;
}

// Fixed and natural widths are settled first, and flex items divide the rest. Width 200 with
// spacing 10, a fixed 50, a natural 40 and flex shares 1 and 3: 30 of gaps and 90 of items leave
// 80, split into 20 and 60. A natural item whose block has no natural width gets 0.
qreal PdfRow::layout(qreal width, QPaintDevice* device) {
  const size_t n = items_.size();
  std::vector<qreal> widths(n, 0);
  qreal used = spacing_ * std::max<qreal>(0, qreal(n) - 1), shares = 0;
  for (size_t i = 0; i < n; ++i) {
    const PdfRowItem& item = items_[i];
    if (item.kind == PdfRowItem::Kind::fixed) widths[i] = item.value;
    else if (item.kind == PdfRowItem::Kind::natural) widths[i] = item.block->naturalWidth(device).value_or(0);
    else shares += item.value;
    used += widths[i];
  }
  const qreal rest = std::max<qreal>(0, width - used);
  // Natural items that together overflow share the width in proportion instead.
  if (used > width && shares == 0) {
    // The gaps keep their size and only the items shrink: naturals of 60 and 90 in a width of 100
    // with spacing 10 scale by 90 / 150 = 0.6 to 36 and 54. The lower bound avoids dividing by
    // zero.
    const qreal scale = std::max<qreal>(0, width - spacing_ * std::max<qreal>(0, qreal(n) - 1)) / std::max<qreal>(1e-6, used - spacing_ * std::max<qreal>(0, qreal(n) - 1));
    for (size_t i = 0; i < n; ++i)
      if (items_[i].kind == PdfRowItem::Kind::natural) widths[i] *= scale;
  }
  for (size_t i = 0; i < n; ++i)
    if (items_[i].kind == PdfRowItem::Kind::flex) widths[i] = shares > 0 ? rest * items_[i].value / shares : 0;
  // Summed again, since scaling and flex shares have changed the widths. Flex items use up the
  // rest, so the main alignment shows only when space is still free: three items of 50 spread over
  // 200 without spacing stand at 0, 75 and 150.
  qreal total = spacing_ * std::max<qreal>(0, qreal(n) - 1);
  for (qreal w : widths) total += w;
  qreal x = 0, gap = spacing_;
  const qreal free = std::max<qreal>(0, width - total);
  if (main_ == PdfMain::end) x = free;
  else if (main_ == PdfMain::center) x = free / 2;
  else if (main_ == PdfMain::spaceBetween && n > 1) gap += free / qreal(n - 1);
  // Heights are gathered before anything is positioned, because centring, end alignment and
  // stretching need the tallest item.
  std::vector<qreal> heights(n, 0);
  height_ = 0;
  for (size_t i = 0; i < n; ++i) {
    heights[i] = items_[i].block->layout(widths[i], device);
    height_ = std::max(height_, heights[i]);
  }
  positions_.assign(n, {});
  for (size_t i = 0; i < n; ++i) {
    qreal y = 0;
    if (cross_ == PdfCross::center) y = (height_ - heights[i]) / 2;
    else if (cross_ == PdfCross::end) y = height_ - heights[i];
    else if (cross_ == PdfCross::stretch) items_[i].block->stretchTo(height_);
    positions_[i] = QPointF(x, y);
    x += widths[i] + gap;
  }
  width_ = width;
  return height_;
}

void PdfRow::paint(QPainter& painter, QPointF origin) const {
  for (size_t i = 0; i < items_.size(); ++i) items_[i].block->paint(painter, origin + positions_[i]);
}

PdfBlock pdfRow(std::vector<PdfRowItem> items, qreal spacing, PdfCross cross, PdfMain main) {
  return std::make_shared<PdfRow>(std::move(items), spacing, cross, main);
}

// ---- column

std::optional<qreal> PdfColumn::naturalWidth(QPaintDevice* device) const {
  qreal w = 0;
  for (const PdfBlock& child : children_) {
    const auto n = child->naturalWidth(device);
    // One child that fills its width makes the whole column do so. A gap reports 0 and does not
    // widen it.
    if (!n) return std::nullopt;
    w = std::max(w, *n);
  }
  return w;
}

qreal PdfColumn::layout(qreal width, QPaintDevice* device) {
  positions_.assign(children_.size(), {});
  qreal y = 0;
  for (size_t i = 0; i < children_.size(); ++i) {
    qreal w = width;
    // Stretched children get the full width. Otherwise a child is narrowed to its natural width so
    // that there is room to shift it; one without a natural width keeps the full width and stays
    // at 0.
    if (cross_ != PdfCross::stretch)
      if (const auto n = children_[i]->naturalWidth(device)) w = std::min(*n, width);
    const qreal h = children_[i]->layout(w, device);
    qreal x = 0;
    if (cross_ == PdfCross::center) x = (width - w) / 2;
    else if (cross_ == PdfCross::end) x = width - w;
    positions_[i] = QPointF(x, y);
    y += h + (i + 1 < children_.size() ? spacing_ : 0);
  }
  width_ = width;
  return height_ = y;
}

void PdfColumn::paint(QPainter& painter, QPointF origin) const {
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->paint(painter, origin + positions_[i]);
}

PdfBlock pdfColumn(std::vector<PdfBlock> children, PdfCross cross, qreal spacing) {
  return std::make_shared<PdfColumn>(std::move(children), cross, spacing);
}

// ---- image

void PdfImage::paint(QPainter& painter, QPointF origin) const {
  // A null image draws nothing but still takes up its box in the layout.
  if (image_.isNull()) return;
  // A 200 by 100 picture in a 50 by 50 box becomes 50 by 25 and is drawn 12.5 below the box's top.
  QSizeF size = QSizeF(image_.size()).scaled(QSizeF(w_, h_), Qt::KeepAspectRatio);
  const QRectF target(origin.x() + (w_ - size.width()) / 2, origin.y() + (h_ - size.height()) / 2, size.width(),
                      size.height());
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, image_);
  painter.restore();
}

// ---- table

qreal PdfTable::layoutRow(PdfTableRow& row, QPaintDevice* device) const {
  // Two passes: the tallest cell sets the row height, and only then can the others be stretched to
  // it. Cells beyond the last column are ignored, and null cells stay empty.
  const size_t n = columnW_.size();
  qreal h = 0;
  for (size_t c = 0; c < row.cells.size() && c < n; ++c)
    if (row.cells[c]) h = std::max(h, row.cells[c]->layout(columnW_[c], device));
  for (size_t c = 0; c < row.cells.size() && c < n; ++c)
    if (row.cells[c]) row.cells[c]->stretchTo(h);
  return h;
}

qreal PdfTable::layout(qreal width, QPaintDevice* device) {
  // The document lays a block out to measure it and again to place it: the second time is free.
  if (width == laidOutWidth_ && device == laidOutDevice_) return height_;
  const size_t n = columns_.size();
  columnW_.assign(n, 0);
  columnX_.assign(n, 0);
  qreal fixed = 0, shares = 0;
  for (const PdfColumnWidth& c : columns_) (c.fixed ? fixed : shares) += c.value;
  // Width 300 with one fixed column of 60 and shares 1 and 2 leaves 240, giving 80 and 160 and
  // left edges at 0, 60 and 140.
  const qreal rest = std::max<qreal>(0, width - fixed);
  qreal x = 0;
  for (size_t i = 0; i < n; ++i) {
    columnW_[i] = columns_[i].fixed ? columns_[i].value : (shares > 0 ? rest * columns_[i].value / shares : 0);
    columnX_[i] = x;
    x += columnW_[i];
  }
  rowHeights_.assign(size_t(rowCount()), 0);
  height_ = 0;
  for (size_t r = 0; r < rows_.size(); ++r) {
    rowHeights_[r] = layoutRow(rows_[r], device);
    height_ += rowHeights_[r];
  }
  // A made row is built, measured and dropped; only its height stays. The maker must therefore
  // return the same content for an index each time, or the cells painted later would not match the
  // height kept here.
  for (int r = 0; r < madeRows_; ++r) {
    PdfTableRow row = makeRow_(r);
    const size_t at = rows_.size() + size_t(r);
    rowHeights_[at] = layoutRow(row, device);
    height_ += rowHeights_[at];
  }
  width_ = width;
  laidOutWidth_ = width;
  laidOutDevice_ = device;
  return height_;
}

// Gives 0 before the first layout, when no row heights exist yet.
qreal PdfTable::headerHeight() const {
  qreal h = 0;
  for (int r = 0; r < headerRows_ && r < int(rowHeights_.size()); ++r) h += rowHeights_[size_t(r)];
  return h;
}

qreal PdfTable::paintRows(QPainter& painter, QPointF origin, int from, int to, bool withHeader) const {
  // Row numbers count from the first header row, and `from` is raised past the header so it is not
  // drawn twice. With 2 header rows, rows 5 to 8 with the header draw 0, 1, 5, 6 and 7.
  std::vector<int> drawn;
  if (withHeader)
    for (int r = 0; r < headerRows_ && r < rowCount(); ++r) drawn.push_back(r);
  for (int r = std::max(from, headerRows_); r < to && r < rowCount(); ++r) drawn.push_back(r);
  qreal y = origin.y();
  std::vector<qreal> tops;
  for (int r : drawn) {
    tops.push_back(y);
    const qreal h = rowHeights_[size_t(r)];
    std::optional<PdfTableRow> made;
    // The cells of a made row are new and have no positions yet, so they are laid out before
    // painting. The row still takes the height kept by layout(), which the page division relies
    // on.
    if (size_t(r) >= rows_.size()) {
      made = makeRow_(r - int(rows_.size()));
      layoutRow(*made, painter.device());
    }
    const PdfTableRow& row = made ? *made : rows_[size_t(r)];
    if (row.fill) painter.fillRect(QRectF(origin.x(), y, width_, h), *row.fill);
    for (size_t c = 0; c < row.cells.size() && c < columnW_.size(); ++c)
      if (row.cells[c]) row.cells[c]->paint(painter, QPointF(origin.x() + columnX_[c], y));
    y += h;
  }
  const qreal total = y - origin.y();
  painter.save();
  // Lines are drawn after the fills and cells, which would otherwise cover them, and are centred
  // on their boundary: width 1 at 100 covers 99.5 to 100.5, so the outer lines reach half their
  // width outside the table.
  auto hline = [&](qreal at, const PdfLine& line) {
    painter.fillRect(QRectF(origin.x(), at - line.width / 2, width_, line.width), line.color);
  };
  auto vline = [&](qreal at, const PdfLine& line) {
    painter.fillRect(QRectF(at - line.width / 2, origin.y(), line.width, total), line.color);
  };
  // Starts at the second drawn row, so a line also falls between a repeated header and the first
  // row under it; the top and bottom edges belong to the outer lines.
  if (lines_.horizontal.isSet())
    for (size_t i = 1; i < tops.size(); ++i) hline(tops[i], lines_.horizontal);
  if (lines_.vertical.isSet())
    for (size_t c = 1; c < columnX_.size(); ++c) vline(origin.x() + columnX_[c], lines_.vertical);
  // The frame closes around the rows drawn in this call, so each part of a divided table has its
  // own; with no rows there is none.
  if (lines_.outer.isSet() && total > 0) {
    hline(origin.y(), lines_.outer);
    hline(origin.y() + total, lines_.outer);
    vline(origin.x(), lines_.outer);
    vline(origin.x() + width_, lines_.outer);
  }
  painter.restore();
  return total;
}

}  // namespace tenvora
