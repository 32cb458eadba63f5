#pragma once
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QGlyphRun>
#include <QPointF>

#include <QStringList>

class QPaintDevice;
class QPainter;
class QTextLayout;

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

  // The font of the look; made once per look (families, size, weight, slant, underline) and shared
  // by every style of that look in this thread.
  QFont font() const;
  PdfTextStyle withColor(const QColor& c) const { auto s = *this; s.color = c; return s; }
  PdfTextStyle withSize(qreal v) const { auto s = *this; s.size = v; s.relook(); return s; }
  PdfTextStyle withBold(bool v = true) const { auto s = *this; s.bold = v; s.relook(); return s; }
  PdfTextStyle withItalic(bool v = true) const { auto s = *this; s.italic = v; s.relook(); return s; }
  PdfTextStyle withUnderline(bool v = true) const { auto s = *this; s.underline = v; s.relook(); return s; }
  // Finds the shared font and measures of the look now, so every copy made from here on shares them.
  void relook() {
    derived_.reset();
    derived();
  }

  // Ascent, descent and the advance of a one-line text at the device's resolution; advances of
  // texts seen before come from a cache shared by the styles of the same look.
  struct LineMetrics {
    qreal ascent, descent, advance;
  };
  LineMetrics measureLine(const QString& text, QPaintDevice* device) const;
  // Draws a one-line text in the painter's pen with its baseline starting at `baseline`, as drawText would;
  // each text is shaped once per look and drawn from its kept layout after that.
  void drawLine(QPainter& painter, const QString& text, QPointF baseline) const;

 private:
  // Found on first use by the look and shared by every style of it.
  struct Derived {
    std::optional<QFont> font;
    int dpi = 0;
    std::optional<QFontMetricsF> metrics;
    qreal ascent = 0, descent = 0;
    QHash<QString, qreal> advances;
    int lineDpi = 0;
    Qt::LayoutDirection lineDirection = Qt::LeftToRight;
    // A text drawn once is drawn plainly; from its second time its shaped glyphs are kept and drawn straight.
    struct KeptLine {
      bool shaped = false;
      QList<QGlyphRun> runs;
      qreal ascent = 0;
    };
    QHash<QString, KeptLine> lines;
  };
  Derived& derived() const;
  mutable std::shared_ptr<Derived> derived_;
};

enum class PdfWeight { normal, bold };
enum class PdfSlant { normal, italic };

PdfTextStyle pdfTextStyle(const PdfFonts& fonts, const QColor& color, qreal fontSize,
                          PdfSlant fontStyle = PdfSlant::normal, PdfWeight fontWeight = PdfWeight::normal);

// "#RRGGBB" to a colour; black when it does not parse.
QColor pdfColor(const char* hex);

}  // namespace tenvora
