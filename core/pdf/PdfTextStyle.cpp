#include "core/pdf/PdfTextStyle.h"

namespace tenvora {

QFont PdfTextStyle::font() const {
  QFont f;
  f.setFamilies(families.isEmpty() ? QStringList{QStringLiteral("Helvetica")} : families);
  f.setPointSizeF(size);
  f.setBold(bold);
  f.setItalic(italic);
  f.setUnderline(underline);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setKerning(true);
  return f;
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
