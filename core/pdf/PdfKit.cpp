/*
 * Builds the pieces that reports share: cells, borders, caption rows, page headers and the page
 * footer. Both headers load the icon first and return its failure before building anything, then
 * set the brand opposite a title with the date below. Labels are translated while a block is
 * built, so the language must be current by then; a later switch does not change a finished block.
 */
#include "core/pdf/PdfKit.h"

#include <QFile>
#include <QHash>

#include "core/calendar/DateDisplay.h"
#include "core/l10n/Translate.h"

// Kept outside the namespace, since Q_INIT_RESOURCE declares the initialiser at the place where it
// is used.
static void initPdfResources() { Q_INIT_RESOURCE(pdf); }

namespace tenvora {

namespace {
// A static inside a function is created at its first use, so it does not depend on the order in
// which other globals are set up.
QUrl& siteUrl() {
  static QUrl url(QStringLiteral("https://tenvora.example"));
  return url;
}
}  // namespace

void setMakerSiteUrl(const QUrl& url) {
  // A URL without a host is ignored and the former one stays, because the header prints the host
  // as its link text.
  if (url.isValid() && !url.host().isEmpty()) siteUrl() = url;
}
QUrl makerSiteUrl() { return siteUrl(); }
QString makerSiteHost() { return makerSiteUrl().host(); }

Result<QImage> loadReportIcon(const QString& asset) {
  initPdfResources();
  // The same picture object on every page lets the writer embed it once.
  static QHash<QString, QImage> loaded;
  if (auto it = loaded.constFind(asset); it != loaded.constEnd()) return *it;
  QFile file(asset);
  if (!file.open(QIODevice::ReadOnly)) return Failure::server("Could not read the report icon " + asset.toStdString());
  QImage image;
  if (!image.loadFromData(file.readAll())) return Failure::server("Could not decode the report icon " + asset.toStdString());
  // Reached only after a successful decode, so failures are not kept and the next call reads the
  // file again. Copies of a QImage share their pixels and cache key, which is how the writer can
  // tell it is the same picture.
  loaded.insert(asset, image);
  return image;
}

PdfBlock pdfHeaderCell(const QString& text, const PdfTextStyle& style) {
  return pdfBox(pdfText(text, style, PdfAlign::center), {.padding = {5, 5, 5, 5}});
}

// Uses the same padding as pdfHeaderCell, so texts line up with their column heading; change both
// together.
PdfBlock pdfTextCell(const QString& text, const PdfTextStyle& style, PdfAlign align) {
  return pdfBox(pdfText(text, style, align), {.padding = {5, 5, 5, 5}});
}

PdfTableLines pdfTableBorder(const QColor& color, qreal width) {
  const PdfLine line{width, color};
  return {line, line, line};
}

void pdfBoxBorder(PdfBoxStyle& style, const QColor& color, qreal width) { setAllSides(style, {width, color}); }

// The amount keeps its natural width and the label gets the rest. Aligning at the start keeps the
// amount level with the top of a taller label.
PdfBlock pdfCaptionValueRow(const QString& label, const QString& amountText, const PdfTextStyle& style) {
  return pdfBox(pdfRow({flexItem(pdfText(label, style)), naturalItem(pdfText(amountText, style, PdfAlign::right))}, 8,
                       PdfCross::start),
                {.padding = {5, 1, 5, 1}});
}

PdfBlock pdfHeaderBrand(const QImage& icon, const PdfTextStyle& baseStyle, const QColor& secondary, qreal subtitleSize) {
  const QColor link("#3498DB");
  // The last line shows only the host but links to the full URL. Both are read here, so
  // setMakerSiteUrl must be called before the header is built.
  auto lines = pdfColumn({pdfText(translate("appName"), baseStyle.withSize(22)),
                          pdfText(translate("appSubtitle"), baseStyle.withColor(secondary).withSize(subtitleSize)),
                          pdfRuns({{makerSiteHost(), baseStyle.withColor(link).withSize(10).withUnderline(), makerSiteUrl()}})},
                         PdfCross::start);
  return pdfRow({naturalItem(std::make_shared<PdfImage>(icon, 50, 50)), naturalItem(lines)}, 10, PdfCross::center);
}

// The gap is part of the result, so callers can add their content directly after it. As a
// top-level column, the header is flattened by renderPdfDocument into the row and the gap.
PdfBlock pdfHeaderRow(PdfBlock brand, PdfBlock right, qreal gapBelow) {
  return pdfColumn({pdfRow({naturalItem(std::move(brand)), naturalItem(std::move(right))}, 10, PdfCross::center,
                           PdfMain::spaceBetween),
                    pdfGap(gapBelow)});
}

// The date comes from the clock passed in, so a fixed clock gives the same text each time.
QString generatedOnText(const Clock& clock) { return translate("generatedOn") + ": " + formatAppDate(clock.now()); }

Result<PdfBlock> buildPdfReportHeader(const QString& title, const PdfTextStyle& baseStyle, const QColor& secondary,
                                      const Clock& clock, const QString& iconAsset) {
  auto icon = loadReportIcon(iconAsset);
  if (!icon) return icon.failure();
  // The date line switches bold off explicitly, so a bold base style affects the title alone.
  auto right = pdfColumn({pdfText(title, baseStyle.withColor(secondary).withBold().withSize(14), PdfAlign::right),
                          pdfGap(4),
                          pdfText(generatedOnText(clock), baseStyle.withColor(secondary).withSize(9).withBold(false),
                                  PdfAlign::right)},
                         PdfCross::end);
  return pdfHeaderRow(pdfHeaderBrand(icon.value(), baseStyle, secondary, 10), right);
}

// Works as buildPdfReportHeader does, but the title carries the contract number as a run of its
// own, one size larger than the words before it, and the brand's subtitle is 12 instead of 10.
Result<PdfBlock> buildPdfLedgerHeader(const QString& documentTitle, int contractNumber, const PdfTextStyle& baseStyle,
                                      const QColor& secondary, const Clock& clock, const QString& iconAsset) {
  auto icon = loadReportIcon(iconAsset);
  if (!icon) return icon.failure();
  const PdfTextStyle titleStyle = baseStyle.withColor(secondary).withBold();
  auto title = pdfRuns({{documentTitle + " - " + translate("contract") + " #", titleStyle.withSize(11)},
                        {QString::number(contractNumber), titleStyle.withSize(12)}},
                       PdfAlign::right);
  auto right = pdfColumn({title, pdfGap(4),
                          pdfText(generatedOnText(clock), baseStyle.withColor(secondary).withSize(9).withBold(false),
                                  PdfAlign::right)},
                         PdfCross::end);
  return pdfHeaderRow(pdfHeaderBrand(icon.value(), baseStyle, secondary, 12), right);
}

// Callers bind the style and colour to get a PdfFooterBuilder. Page 3 of 12 ends in "3 / 12". Bold
// and italic are cleared so that the base style cannot change the footer's look.
PdfBlock pdfPageFooter(int page, int pageCount, const PdfTextStyle& baseStyle, const QColor& color) {
  return pdfText(translate("page") + " " + QString::number(page) + " / " + QString::number(pageCount),
                 baseStyle.withColor(color).withSize(8).withBold(false).withItalic(false), PdfAlign::right);
}

}  // namespace tenvora
