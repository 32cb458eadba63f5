#pragma once
#include <QColor>
#include <QImage>
#include <QString>
#include <QUrl>

#include "core/foundation/Clock.h"
#include "core/foundation/Result.h"
#include "core/pdf/PdfNodes.h"

namespace tenvora {

inline constexpr const char* kReportIconAsset = ":/pdf/app_icon.png";
// The maker's site that every page header links to; the application sets it once at start-up.
void setMakerSiteUrl(const QUrl& url);
QUrl makerSiteUrl();
QString makerSiteHost();

// The application icon of the headers; a failure when it cannot be read.
Result<QImage> loadReportIcon(const QString& asset = QString::fromLatin1(kReportIconAsset));

// Table cells: the text padded 5 on every side (header cells centred).
PdfBlock pdfHeaderCell(const QString& text, const PdfTextStyle& style);
PdfBlock pdfTextCell(const QString& text, const PdfTextStyle& style, PdfAlign align = PdfAlign::left);

// Solid lines around a table and between all its rows and columns.
PdfTableLines pdfTableBorder(const QColor& color, qreal width = 1);
// The same line on the four sides of a box.
void pdfBoxBorder(PdfBoxStyle& style, const QColor& color, qreal width = 1);

// A caption at the left and its amount at the right, padded 5 left and right and 1 above and below.
PdfBlock pdfCaptionValueRow(const QString& label, const QString& amountText, const PdfTextStyle& style);

// The left block of every page header: the icon in 50 by 50, then the application's name,
// subtitle and the linked site host.
PdfBlock pdfHeaderBrand(const QImage& icon, const PdfTextStyle& baseStyle, const QColor& secondary,
                        qreal subtitleSize);
// The brand and a right-aligned column pushed to the two edges, centred on each other, then 15 of space.
PdfBlock pdfHeaderRow(PdfBlock brand, PdfBlock right, qreal gapBelow = 15);

// Report form: the title in the secondary colour, bold 14, and the generated-on date below it.
Result<PdfBlock> buildPdfReportHeader(const QString& title, const PdfTextStyle& baseStyle, const QColor& secondary,
                                      const Clock& clock, const QString& iconAsset = QString::fromLatin1(kReportIconAsset));
// Ledger form: "<document title> - Contract #<number>".
Result<PdfBlock> buildPdfLedgerHeader(const QString& documentTitle, int contractNumber, const PdfTextStyle& baseStyle,
                                      const QColor& secondary, const Clock& clock,
                                      const QString& iconAsset = QString::fromLatin1(kReportIconAsset));
// The "Generated on: <date>" line of a header.
QString generatedOnText(const Clock& clock);

// "Page x / N" at the right edge, size 8.
PdfBlock pdfPageFooter(int page, int pageCount, const PdfTextStyle& baseStyle, const QColor& color);

}  // namespace tenvora
