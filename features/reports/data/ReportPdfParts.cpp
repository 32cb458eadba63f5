/*
 * Building blocks shared by the report documents: each function only composes blocks from the PDF
 * kit and returns them, so the caller decides their order on the page.
 */
#include "features/reports/data/ReportPdfParts.h"

#include "core/pdf/PdfAmount.h"

namespace tenvora {

PdfBlock reportSectionBar(const QString& title, const QColor& fill, const PdfTextStyle& titleStyle, qreal padH,
                          qreal padV) {
  // keptWithNext ties the bar to whatever block the caller adds right after it. The padding runs
  // left, top, right, bottom.
  return keptWithNext(pdfBox(pdfText(title, titleStyle), {.fill = fill, .radius = 3, .padding = {padH, padV, padH, padV}}));
}

PdfBlock reportSummaryCard(const QString& label, const QString& amountText, const QColor& accent,
                           const PdfTextStyle& labelStyle, const PdfTextStyle& amountStyle, qreal labelGap) {
  const QColor grey("#EEEEEE");
  return pdfBox(pdfColumn({pdfText(label, labelStyle), pdfGap(labelGap), pdfText(amountText, amountStyle)}),
                {.fill = QColor(Qt::white),
                 .left = {4, accent},
                 .top = {1, grey},
                 .right = {1, grey},
                 .bottom = {1, grey},
                 .padding = {10, 10, 10, 10}});
}

PdfBlock reportTotalsBox(const std::vector<std::pair<QString, double>>& rows, const PdfMoney& money,
                         const PdfTextStyle& body) {
  // The rule and the bold style go to the last row, whatever the count: one row gets a rule above
  // it, and an empty list leaves just the gap.
  std::vector<PdfBlock> items{pdfGap(5)};
  for (size_t i = 0; i < rows.size(); ++i) {
    const bool last = i + 1 == rows.size();
    if (last)
      items.push_back(pdfBox(pdfBox(nullptr, {.fill = QColor("#2C3E50"), .fixedHeight = 1}), {.padding = {0, 2, 0, 2}}));
    items.push_back(pdfCaptionValueRow(rows[i].first + ":", formatPdfAmount(money.code, rows[i].second),
                                       last ? body.withBold() : body));
  }
  return pdfBox(pdfColumn(std::move(items)), {.fixedWidth = 280, .placement = PdfAlign::right});
}

QColor stripeFill(size_t position) { return position % 2 == 0 ? QColor("#F8F9FA") : QColor(Qt::white); }

}  // namespace tenvora
