#pragma once
#include <QStringList>

#include "core/pdf/PdfTextStyle.h"

namespace tenvora {

// The nine report fonts, in the order their families are tried.
QStringList reportFontAssets();

// Registers each readable font file in order and returns their families (a family once, at its
// first place). Files that cannot be read are skipped; with none left the list is the built-in
// Helvetica and a warning line is printed. The bold companions of loaded faces are registered too,
// so bold text uses real bold glyphs.
PdfFonts loadPdfFonts(const QStringList& assets = reportFontAssets());

}  // namespace tenvora
