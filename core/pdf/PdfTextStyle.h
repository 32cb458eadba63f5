#pragma once
#include <QColor>
#include <QFont>
#include <QStringList>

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

  QFont font() const;
  PdfTextStyle withColor(const QColor& c) const { auto s = *this; s.color = c; return s; }
  PdfTextStyle withSize(qreal v) const { auto s = *this; s.size = v; return s; }
  PdfTextStyle withBold(bool v = true) const { auto s = *this; s.bold = v; return s; }
  PdfTextStyle withItalic(bool v = true) const { auto s = *this; s.italic = v; return s; }
  PdfTextStyle withUnderline(bool v = true) const { auto s = *this; s.underline = v; return s; }
};

enum class PdfWeight { normal, bold };
enum class PdfSlant { normal, italic };

PdfTextStyle pdfTextStyle(const PdfFonts& fonts, const QColor& color, qreal fontSize,
                          PdfSlant fontStyle = PdfSlant::normal, PdfWeight fontWeight = PdfWeight::normal);

// "#RRGGBB" to a colour; black when it does not parse.
QColor pdfColor(const char* hex);

}  // namespace tenvora
