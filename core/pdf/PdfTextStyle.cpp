#include "core/pdf/PdfTextStyle.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPaintDevice>

namespace tenvora {

QFont PdfTextStyle::font() const {
  if (derived_->font) return *derived_->font;
  QFont f;
  f.setFamilies(families.isEmpty() ? QStringList{QStringLiteral("Helvetica")} : families);
  f.setPointSizeF(size);
  f.setBold(bold);
  f.setItalic(italic);
  f.setUnderline(underline);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setKerning(true);
  derived_->font = f;
  return f;
}

PdfTextStyle::LineMetrics PdfTextStyle::measureLine(const QString& text, QPaintDevice* device) const {
  Derived& d = *derived_;
  const int dpi = device ? device->logicalDpiY() : 72;
  if (!d.metrics || d.dpi != dpi) {
    d.metrics.emplace(font(), device);
    d.dpi = dpi;
    d.advances.clear();
  }
  auto it = d.advances.constFind(text);
  if (it == d.advances.constEnd()) it = d.advances.insert(text, d.metrics->horizontalAdvance(text));
  return {d.metrics->ascent(), d.metrics->descent(), *it};
}

PdfTextStyle pdfTextStyle(const PdfFonts& fonts, const QColor& color, qreal fontSize, PdfSlant fontStyle,
                          PdfWeight fontWeight) {
  PdfTextStyle s;
  s.color = color;
  s.size = fontSize;
  s.bold = fontWeight == PdfWeight::bold;
  s.italic = fontStyle == PdfSlant::italic;
  s.families = fonts.families;
  return s;
}

QColor pdfColor(const char* hex) {
  QColor c(QString::fromLatin1(hex));
  return c.isValid() ? c : QColor(Qt::black);
}

}  // namespace tenvora
