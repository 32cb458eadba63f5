#include "core/pdf/PdfTextStyle.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

namespace tenvora {

namespace {

// Texts measured per look before the cache starts again: a long-lived process builds many documents.
constexpr int kMaxCachedAdvances = 50000;
// Shaped lines kept per look: a layout holds its glyphs, so fewer of them than measured advances.
constexpr int kMaxKeptLines = 4000;

}  // namespace

PdfTextStyle::Derived& PdfTextStyle::derived() const {
  if (derived_) return *derived_;
  // Fonts and metrics belong to the thread that made them. Never destroyed: fonts must not outlive
  // the application's font engines, which go when the application does.
  thread_local auto* looks = new QHash<QString, std::shared_ptr<Derived>>;
  const QString key = families.join(QChar(0x1f)) + QChar(0x1e) + QString::number(size, 'g', 17) + QChar(bold ? 'b' : '-') +
                      QChar(italic ? 'i' : '-') + QChar(underline ? 'u' : '-');
  auto& shared = (*looks)[key];
  if (!shared) shared = std::make_shared<Derived>();
  derived_ = shared;
  return *derived_;
}

QFont PdfTextStyle::font() const {
  Derived& d = derived();
  if (d.font) return *d.font;
  QFont f;
  f.setFamilies(families.isEmpty() ? QStringList{QStringLiteral("Helvetica")} : families);
  f.setPointSizeF(size);
  f.setBold(bold);
  f.setItalic(italic);
  f.setUnderline(underline);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setKerning(true);
  d.font = f;
  return f;
}

PdfTextStyle::LineMetrics PdfTextStyle::measureLine(const QString& text, QPaintDevice* device) const {
  Derived& d = derived();
  const int dpi = device ? device->logicalDpiY() : 72;
  if (!d.metrics || d.dpi != dpi) {
    d.metrics.emplace(font(), device);
    d.dpi = dpi;
    // Each asks the font for its engine: read once per resolution.
    d.ascent = d.metrics->ascent();
    d.descent = d.metrics->descent();
    d.advances.clear();
  }
  if (d.advances.size() >= kMaxCachedAdvances) d.advances.clear();
  auto it = d.advances.constFind(text);
  if (it == d.advances.constEnd()) it = d.advances.insert(text, d.metrics->horizontalAdvance(text));
  return {d.ascent, d.descent, *it};
}

void PdfTextStyle::drawLine(QPainter& painter, const QString& text, QPointF baseline) const {
  QPaintDevice* device = painter.device();
  // A painter on a document starts in the automatic direction, which drawText resolves from the text
  // itself; so does a layout given that direction.
  const Qt::LayoutDirection direction = painter.layoutDirection();
  if (direction == Qt::RightToLeft || !device) {
    painter.setFont(font());
    painter.drawText(baseline, text);
    return;
  }
  Derived& d = derived();
  const int dpi = device->logicalDpiY();
  if (d.lineDpi != dpi || d.lineDirection != direction) {
    d.lines.clear();
    d.lineDpi = dpi;
    d.lineDirection = direction;
  }
  auto it = d.lines.find(text);
  if (it == d.lines.end()) {
    if (d.lines.size() >= kMaxKeptLines) d.lines.clear();
    d.lines.insert(text, {});
    painter.setFont(font());
    painter.drawText(baseline, text);
    return;
  }
  if (!it->shaped) {
    QTextLayout layout(text, font(), device);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
      line.setLineWidth(1e6);
      line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
    it->shaped = true;
    if (line.isValid()) {
      it->runs = layout.glyphRuns();
      it->ascent = line.ascent();
    }
  }
  const QPointF topLeft(baseline.x(), baseline.y() - it->ascent);
  for (const QGlyphRun& run : it->runs) painter.drawGlyphRun(topLeft, run);
}

PdfTextStyle pdfTextStyle(const PdfFonts& fonts, const QColor& color, qreal fontSize, PdfSlant fontStyle,
                          PdfWeight fontWeight) {
  PdfTextStyle s;
  s.color = color;
  s.size = fontSize;
  s.bold = fontWeight == PdfWeight::bold;
  s.italic = fontStyle == PdfSlant::italic;
  s.families = fonts.families;
  s.relook();
  return s;
}

QColor pdfColor(const char* hex) {
  QColor c(QString::fromLatin1(hex));
  return c.isValid() ? c : QColor(Qt::black);
}

}  // namespace tenvora
