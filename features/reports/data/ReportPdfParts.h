#pragma once
#include <QColor>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

#include "core/pdf/PdfKit.h"
#include "core/pdf/PdfNodes.h"
#include "core/pdf/PdfTextStyle.h"
#include "features/reports/domain/ReportRecords.h"

namespace tenvora {

// Which asset files a document reads; tests point them at missing files.
struct PdfAssets {
  QString icon = QString::fromLatin1(kReportIconAsset);
  QStringList fonts{};  // empty: the nine report fonts
};

// A full-width bar with a rounded fill holding its title.
PdfBlock reportSectionBar(const QString& title, const QColor& fill, const PdfTextStyle& titleStyle, qreal padH = 10,
                          qreal padV = 5);
// A white card with a thick accent rule on the left and thin grey rules on the other sides.
PdfBlock reportSummaryCard(const QString& label, const QString& amountText, const QColor& accent,
                           const PdfTextStyle& labelStyle, const PdfTextStyle& amountStyle, qreal labelGap);
// A column 280 wide at the right edge: two caption rows, a rule, the bold third row.
PdfBlock reportTotalsBox(const std::vector<std::pair<QString, double>>& rows, const PdfMoney& money,
                         const PdfTextStyle& body);
// #F8F9FA at even positions, #FFFFFF at odd ones.
QColor stripeFill(size_t position);

}  // namespace tenvora
