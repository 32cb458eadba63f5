#pragma once
#include <QByteArray>
#include <QMarginsF>
#include <QString>

#include <functional>
#include <vector>

#include "core/foundation/Result.h"
#include "core/pdf/PdfNodes.h"

namespace tenvora {

struct PdfPageSetup {
  QMarginsF margins{40, 40, 40, 40};
  qreal footerGap = 10;  // between the content and the footer
};

// The footer of one page, knowing the page (from 1) and the page count.
using PdfFooterBuilder = std::function<PdfBlock(int page, int pageCount)>;
// Told after each page is written (pages written, page count); false stops the document, which then
// fails with kPdfCancelled and gives no bytes.
using PdfPageProgress = std::function<bool(int written, int pageCount)>;
inline constexpr const char* kPdfCancelled = "The document was cancelled";

// Lays the blocks out on A4 portrait pages one after another, then paints them: a block that
// does not fit the rest of a page moves to the next one, a table breaks between rows and repeats
// its header rows, a column at the top level flows child by child, a page break starts a page.
// The footer stands at the bottom of every page. Each page goes to the writer as soon as it is
// painted. Returns the document's bytes.
Result<QByteArray> renderPdfDocument(const std::vector<PdfBlock>& body, const PdfFooterBuilder& footer,
                                     const PdfPageSetup& setup = {}, const QString& title = {},
                                     const PdfPageProgress& progress = {});

// A4 portrait in points.
inline constexpr qreal kA4Width = 595.28;
inline constexpr qreal kA4Height = 841.89;

}  // namespace tenvora
