#pragma once
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>

class QPaintDevice;
#include <QStringList>

#include <memory>
#include <optional>

namespace tenvora {

// The font families a document draws with, in fallback order; Helvetica alone when none loaded.
struct PdfFonts {
  QStringList families;
  bool builtInOnly = false;
};

// Colour, size, weight and slant of a text, over the document's families (the first is the face,
// the rest fall back glyph by glyph, so Ethiopic and symbols come from their own faces).
struct PdfTextStyle {
  QColor color = Qt::black;
  qreal size = 10;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  qreal lineHeight = 0;  // factor of the size; 0 keeps the font's own line spacing
  QStringList families;

  // The font of the look; made once per style value and shared by its copies.
  QFont font() const;
  PdfTextStyle withColor(const QColor& c) const { auto s = *this; s.color = c; return s; }
  PdfTextStyle withSize(qreal v) const { auto s = *this; s.size = v; s.reset(); return s; }
  PdfTextStyle withBold(bool v = true) const { auto s = *this; s.bold = v; s.reset(); return s; }
  PdfTextStyle withItalic(bool v = true) const { auto s = *this; s.italic = v; s.reset(); return s; }
  PdfTextStyle withUnderline(bool v = true) const { auto s = *this; s.underline = v; s.reset(); return s; }

  // Ascent, descent and the advance of a one-line text at the device's resolution; advances of
  // texts seen before come from a cache shared by the style's copies.
  struct LineMetrics {
    qreal ascent, descent, advance;
  };
  LineMetrics measureLine(const QString& text, QPaintDevice* device) const;

 private:
  // Made on first use and shared by every copy of the same look.
  struct Derived {
    std::optional<QFont> font;
    int dpi = 0;
    std::optional<QFontMetricsF> metrics;
    QHash<QString, qreal> advances;
  };
  void reset() { derived_ = std::make_shared<Derived>(); }
  std::shared_ptr<Derived> derived_ = std::make_shared<Derived>();
};

enum class PdfWeight { normal, bold };
enum class PdfSlant { normal, italic };

PdfTextStyle pdfTextStyle(const PdfFonts& fonts, const QColor& color, qreal fontSize,
                          PdfSlant fontStyle = PdfSlant::normal, PdfWeight fontWeight = PdfWeight::normal);

// "#RRGGBB" to a colour; black when it does not parse.
QColor pdfColor(const char* hex);

}  // namespace tenvora
