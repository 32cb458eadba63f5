/*
 * Builds a residential lease as a PDF from one contract, its rent terms and the names passed in.
 * The small helpers each return a block, such as a table, bullet or signature area, and
 * buildRentalAgreementPdf appends these to one body list in reading order: title, opening
 * paragraph, parties, twelve clauses, closing statement, signatures and witnesses. The dates, rent
 * and due day are worked out once at the start and reused, so the opening paragraph and the
 * clauses agree. Nothing is drawn until the finished list goes to renderPdfDocument, which also
 * calls back for the page footer.
 */
#include "features/reports/data/RentalAgreementPdf.h"

#include "core/calendar/DateArithmetic.h"
#include "core/calendar/DateDisplay.h"
#include "core/calendar/CalendarMode.h"
#include "core/calendar/EthiopianDate.h"
#include "core/l10n/Translate.h"
#include "core/pdf/PdfAmount.h"
#include "core/pdf/PdfDocument.h"
#include "core/pdf/PdfFonts.h"
#include "features/reports/domain/LedgerFacts.h"

namespace tenvora {
namespace {

const QColor kNavy("#1E3A8A"), kBlue("#3B82F6"), kSky("#93C5FD"), kPale("#EFF6FF"), kText("#475569"), kLine("#E2E8F0"),
    kRowAlt("#F8FAFC"), kNoteFill("#FEF3C7"), kNoteLine("#F59E0B");

// Base text styles for the document. Smaller, bolder or recoloured variants are derived from these
// where they are used, so a change to body also reaches captions, bullets, badges and the footer.
struct Styles {
  PdfTextStyle titleBase, heading, subHeading, body, bodyBold;
};

// A rule is an empty box with a fill and a fixed height; having no content, it takes its thickness
// from that height alone.
PdfBlock blackLine(qreal height) { return pdfBox(nullptr, {.fill = QColor(Qt::black), .fixedHeight = height}); }
// A line to write on by hand: the gap of 10 leaves room for the writing above the bottom border.
// Without a width the line takes the space its row gives it, as in witness; signatory passes 100.
PdfBlock fillInLine(std::optional<qreal> width) {
  return pdfBox(pdfGap(10), {.bottom = {0.5, Qt::black}, .fixedWidth = width});
}

// Shrinking to the content keeps the filled box as wide as its text; otherwise the navy fill could
// spread over the full width offered to it.
PdfBlock badge(const QString& text, const PdfTextStyle& style, qreal radius, QMarginsF padding) {
  return pdfBox(pdfText(text, style), {.fill = kNavy, .radius = radius, .padding = padding, .shrinkToContent = true});
}

// Two columns of caption and value: the captions get a fixed width of 140, so tables in different
// clauses line up, and the values take the rest. Rows 0, 2, 4 are white and rows 1, 3, 5 tinted.
// The closing 0 says that there are no header rows.
PdfBlock infoTable(const std::vector<std::pair<QString, QString>>& rows, const Styles& s) {
  std::vector<PdfTableRow> table;
  for (size_t i = 0; i < rows.size(); ++i)
    table.push_back({{pdfBox(pdfText(rows[i].first, s.body), {.padding = {8, 8, 8, 8}}),
                      pdfBox(pdfText(rows[i].second, s.bodyBold), {.padding = {8, 8, 8, 8}})},
                     i % 2 == 0 ? QColor(Qt::white) : kRowAlt});
  return std::make_shared<PdfTable>(std::vector<PdfColumnWidth>{{true, 140}, {false, 1}}, std::move(table),
                                    pdfTableBorder(kLine, 0.5), 0);
}

// The bullet sign sits in its own column of 15, so wrapped lines of text align with the first line
// and not under the sign. The sign is set at size 14 beside smaller text, and the gap of 2 above
// it lowers it towards the middle of the first line.
PdfBlock bullet(const QString& text, const Styles& s) {
  return pdfColumn({pdfRow({fixedItem(pdfColumn({pdfGap(2), pdfText(QString::fromUtf8("•"), s.body.withSize(14))}), 15),
                            flexItem(pdfText(text, s.body, PdfAlign::justify))}),
                    pdfGap(4)});
}

PdfBlock subHeading(const QString& text, const Styles& s) { return pdfColumn({pdfText(text, s.subHeading), pdfGap(4)}); }

// Returns the heading and its content as separate blocks, not nested in one column, so the caller
// can append them straight to the body and the renderer receives a long clause piece by piece. The
// heading is marked to stay with what follows, so that it is not left alone at the foot of a page.
std::vector<PdfBlock> section(const QString& heading, std::vector<PdfBlock> content, const Styles& s) {
  std::vector<PdfBlock> out{
      keptWithNext(pdfRow({fixedItem(pdfBox(nullptr, {.fill = kNavy, .fixedHeight = 30}), 4),
                           flexItem(pdfBox(pdfText(heading, s.heading), {.fill = kPale, .padding = {10, 8, 10, 8}}))},
                          0, PdfCross::center)),
      pdfGap(12)};
  // The content was passed by value, so moving its blocks out leaves the caller's list intact.
  for (auto& block : content) out.push_back(std::move(block));
  return out;
}

// Start alignment keeps the badge at the left edge, at its own width, above the table.
PdfBlock party(const QString& badgeText, const std::vector<std::pair<QString, QString>>& rows, const Styles& s) {
  return pdfColumn({badge(badgeText, s.bodyBold.withColor(Qt::white), 4, {8, 4, 8, 4}), pdfGap(6), infoTable(rows, s)},
                   PdfCross::start);
}

// The name is printed from the contract data, while the signature and the ID number are left to be
// filled in by hand. The gap of 40 above the black line is the room for the signature.
PdfBlock signatory(const QString& badgeText, const QString& name, const Styles& s) {
  return pdfColumn({badge(badgeText, s.body.withColor(Qt::white).withBold().withSize(9), 3, {8, 4, 8, 4}), pdfGap(40),
                    blackLine(1.5), pdfGap(4), pdfText("Signature", s.body.withSize(8)), pdfGap(12),
                    pdfText("Name: " + name, s.bodyBold.withSize(9)), pdfGap(6),
                    pdfRow({naturalItem(pdfText("ID/Passport: ", s.body.withSize(8))), fixedItem(fillInLine(100), 100)}, 0,
                           PdfCross::end)},
                   PdfCross::start);
}

// Unlike signatory, nothing is known about a witness beforehand, so name, ID and date are all
// blank lines.
PdfBlock witness(const QString& number, const Styles& s) {
  // The caption takes its natural width and the line fills the remainder, so lines after captions
  // of different length still end at the same right edge. End alignment puts the line at the foot
  // of the caption.
  auto line = [&](const char* caption) {
    return pdfRow({naturalItem(pdfText(caption, s.body.withSize(8))), flexItem(fillInLine(std::nullopt))}, 0, PdfCross::end);
  };
  return pdfColumn({pdfText("Witness " + number, s.bodyBold.withSize(9)), pdfGap(25), blackLine(1), pdfGap(3),
                    pdfText("Signature", s.body.withSize(8)), pdfGap(10), line("Name: "), pdfGap(8), line("ID: "), pdfGap(8),
                    line("Date: ")},
                   PdfCross::stretch);
}

}  // namespace

// The suffix follows English usage: 11, 12 and 13 keep "th" although they end in 1, 2 and 3. Day
// 23 with a cycle of 2 is outside that range and ends in 3, giving "23rd of every 2 months"; day
// 12 with a cycle of 1 gives "12th of every 1 month".
QString dueDayText(int day, int cycleMonths) {
  QString suffix = QStringLiteral("th");
  // Testing the last two digits first is what keeps 11 from becoming "11st"; the tests on the last
  // digit alone could not tell 11 from 21.
  if (day % 100 < 11 || day % 100 > 13) {
    if (day % 10 == 1) suffix = "st";
    else if (day % 10 == 2) suffix = "nd";
    else if (day % 10 == 3) suffix = "rd";
  }
  return QString::number(day) + suffix + " of every " + QString::number(cycleMonths) + " month" +
         (cycleMonths >= 2 ? "s" : "");
}

Result<QByteArray> buildRentalAgreementPdf(const Agreement& agreement, const Contract& contract, const QString& code,
                                           const QString& landlordName, const QString& propertyText,
                                           const QString& tenantName, const Clock& clock, const PdfAssets& assets) {
  const PdfFonts fonts = assets.fonts.isEmpty() ? loadPdfFonts() : loadPdfFonts(assets.fonts);
  Styles s;
  s.titleBase = pdfTextStyle(fonts, kNavy, 24, PdfSlant::normal, PdfWeight::bold);
  s.heading = pdfTextStyle(fonts, kNavy, 14, PdfSlant::normal, PdfWeight::bold);
  s.subHeading = pdfTextStyle(fonts, kText, 11, PdfSlant::normal, PdfWeight::bold);
  s.body = pdfTextStyle(fonts, kText, 10);
  // Set before bodyBold is derived, so that the bold style and the variants made from either one
  // carry the same line height.
  s.body.lineHeight = 1.4;
  s.bodyBold = s.body.withBold();

  // A contract without a start date is dated from the clock, and one without an end date runs
  // twelve months from the start. With neither, the text describes a twelve-month lease beginning
  // now.
  const DateTime start = contract.contractStartDate.value_or(clock.now());
  const DateTime end = contract.contractEndDate.value_or(addMonths(start, 12));
  const int cycle = cycleMonthsOf(agreement);
  // An agreement without a rent price is written with an amount of zero.
  const double rent = agreement.rentPrice.value_or(0);
  // The rent falls due on the day of the month on which the lease starts, counted in the calendar
  // in use. Taking the Gregorian day while the Ethiopian calendar is on would give a due day that
  // disagrees with the start date printed beside it.
  const int day = ethiopianCalendarEnabled() ? toEthiopianDate(start).day : start.day();
  const QString startText = formatAppDate(start), endText = formatAppDate(end);

  // The icon is loaded before any block is built, so a failure here ends the call with no partial
  // document.
  auto icon = loadReportIcon(assets.icon);
  if (!icon) return icon.failure();
  // The frame shrinks to the icon, so its border follows the 50 by 50 image plus 2 of padding on
  // each side.
  PdfBoxStyle frame{.radius = 8, .padding = {2, 2, 2, 2}, .shrinkToContent = true};
  pdfBoxBorder(frame, kLine, 2);
  auto brand = pdfRow({naturalItem(pdfBox(std::make_shared<PdfImage>(icon.value(), 50, 50), frame)),
                       naturalItem(pdfColumn({pdfText(translate("appName"), s.titleBase.withSize(18)),
                                              pdfText(translate("appSubtitle"), s.body.withSize(9).withBold(false))},
                                             PdfCross::start))},
                      12, PdfCross::center);
  auto right = pdfColumn({badge("RENTAL AGREEMENT", s.body.withColor(Qt::white).withBold().withSize(14), 4, {12, 6, 12, 6}),
                          pdfGap(6), pdfText(generatedOnText(clock), s.body.withSize(8), PdfAlign::right)},
                         PdfCross::end);
  // The brand and the title badge keep their natural widths, and spaceBetween pushes them to
  // opposite edges of the page.
  std::vector<PdfBlock> body{
      pdfRow({naturalItem(brand), naturalItem(right)}, 10, PdfCross::start, PdfMain::spaceBetween), pdfGap(15),
      pdfBox(nullptr, {.gradient = {kNavy, kBlue, kSky}, .fixedHeight = 3}), pdfGap(15)};

  PdfBoxStyle opening{.fill = kPale, .radius = 6, .padding = {12, 12, 12, 12}};
  pdfBoxBorder(opening, kBlue, 1);
  // The date given here is the lease start, the same text as the commencement date in clause 2.
  // The closing statement refers back to it as the date first written above, so this paragraph
  // must stay ahead of that one.
  body.push_back(pdfBox(pdfText("This Residential Lease Agreement (\"Agreement\") is entered into on " + startText +
                                    ", between the Landlord and Tenant identified below, for the rental of the residential "
                                    "property described herein.",
                                s.body.withItalic(), PdfAlign::justify),
                        opening));
  body.push_back(pdfGap(20));
  // Appends a section's blocks one after another, leaving the body a single flat list.
  auto add = [&](std::vector<PdfBlock> blocks) {
    for (auto& b : blocks) body.push_back(std::move(b));
  };
  add(section("PARTIES TO THIS AGREEMENT",
              {party("LANDLORD (Lessor)", {{"Name:", landlordName}, {"Address:", "N/A"}, {"Phone:", "N/A"}}, s), pdfGap(12),
               party("TENANT (Lessee)",
                     {{"Name:", tenantName}, {"Address:", "As per application"}, {"Phone:", "N/A"}, {"Email:", "N/A"}}, s)},
              s));
  body.push_back(pdfGap(20));

  // With a cycle of several months the amount is the rent of one cycle, so the row says so.
  const QString rentLabel = cycle >= 2 ? QStringLiteral("Rent per Cycle:") : QStringLiteral("Monthly Rent:");
  PdfBoxStyle note{.fill = kNoteFill, .radius = 4, .padding = {8, 8, 8, 8}};
  pdfBoxBorder(note, kNoteLine, 1);
  // Titles carry their numbers as typed text, so inserting or moving a clause means renumbering
  // the ones after it. The property text, dates, duration, rent, currency code, cycle and due day
  // vary with the arguments; the other wording is the same for each agreement. With a cycle of 3
  // the rent row reads "Rent per Cycle:" and the next one "Every 3 months".
  const std::vector<std::pair<QString, std::vector<PdfBlock>>> clauses = {
      {"1. PROPERTY DESCRIPTION",
       {pdfText("The Landlord agrees to rent to the Tenant the following residential property:", s.body), pdfGap(8),
        infoTable({{"Address:", propertyText}, {"Property Type:", "Residential"}, {"Bedrooms:", "N/A"}, {"Bathrooms:", "N/A"},
                   {"Size:", "N/A"}},
                  s)}},
      {"2. LEASE TERM",
       {infoTable({{"Commencement Date:", startText},
                   {"Expiration Date:", endText},
                   {"Duration:", QString::number(monthsBetween(start, end)) + " months (fixed-term lease)"},
                   {"Renewal:", "Subject to mutual written agreement 60 days before expiration"}},
                  s)}},
      {"3. RENT AND PAYMENT TERMS",
       {infoTable({{rentLabel, formatPdfAmount(code, rent)},
                   {"Payment Cycle:", "Every " + QString::number(cycle) + " month" + (cycle >= 2 ? "s" : "")},
                   {"Due Date:", dueDayText(day, cycle)},
                   {"Payment Method:", "Bank transfer, cash, or as mutually agreed"},
                   {"Late Fee:", formatPdfAmount(code, 0) + " after 5 days"},
                   {"Security Deposit:", formatPdfAmount(code, 0)}},
                  s),
        pdfGap(8),
        pdfBox(pdfText("The security deposit shall be held in accordance with applicable law and returned within 30 days of "
                       "lease termination, less any lawful deductions for damages or unpaid rent.",
                       s.body.withSize(9)),
               note)}},
      {"4. USE OF PREMISES",
       {bullet("The premises shall be used as a private residence only.", s),
        bullet("Maximum occupancy: As per local housing regulations.", s),
        bullet("Pets: Not permitted without prior written consent.", s),
        bullet("No illegal activity, hazardous materials or nuisance to neighbours is allowed on the premises.", s),
        bullet("The Tenant may not sublet the premises or assign this Agreement without the Landlord's prior written "
               "consent.",
               s)}},
      {"5. UTILITIES AND SERVICES",
       {subHeading("Tenant Responsibilities:", s),
        bullet("Electricity, water, gas, internet, cable TV, and telephone services.", s),
        bullet("Any fees for connecting or disconnecting these utilities.", s), pdfGap(8),
        subHeading("Landlord Responsibilities:", s), bullet("Property taxes and building insurance.", s),
        bullet("Upkeep of common areas, where the property has them.", s)}},
      {"6. MAINTENANCE AND REPAIRS",
       {subHeading("Landlord shall maintain:", s), bullet("The structure, roof, exterior walls and foundation.", s),
        bullet("The major systems: plumbing, electrical, heating and cooling.", s),
        bullet("Appliances provided with the property.", s), pdfGap(8), subHeading("Tenant shall maintain:", s),
        bullet("The cleanliness and sanitation of the premises.", s), bullet("Minor repairs and routine upkeep.", s),
        bullet("Repair of damage caused by the Tenant, guests or pets.", s),
        bullet("Prompt notice to the Landlord of defects and needed repairs.", s), pdfGap(8),
        pdfText("Standard maintenance by landlord for major repairs; tenant responsible for minor upkeep.", s.body.withItalic())}},
      {"7. PROPERTY CONDITION AND INSPECTION",
       {bullet("A move-in inspection report shall be completed and signed by both parties.", s),
        bullet("Landlord reserves the right to inspect the property with 48 hours written notice during reasonable hours.", s),
        bullet("In an emergency the Landlord may enter the property without notice.", s),
        bullet("Move-out inspection shall occur within 72 hours of lease termination.", s)}},
      {"8. ALTERATIONS AND MODIFICATIONS",
       {pdfText("The Tenant shall make no structural changes, alterations or improvements to the premises without the "
                "Landlord's prior written consent. Approved modifications become the property of the Landlord unless the "
                "parties agree otherwise in writing.",
                s.body, PdfAlign::justify)}},
      {"9. INSURANCE",
       {bullet("The Landlord shall insure the property or building.", s),
        bullet("The Tenant is strongly encouraged to obtain renter's insurance for personal belongings and liability.", s),
        bullet("The Landlord is not liable for loss of or damage to the Tenant's personal property.", s)}},
      {"10. DEFAULT AND REMEDIES",
       {subHeading("Tenant shall be in default if:", s), bullet("Rent remains unpaid beyond the grace period.", s),
        bullet("Any term of this Agreement is violated.", s), bullet("The premises are abandoned.", s), pdfGap(8),
        pdfText("Upon default, the Landlord may terminate this Agreement and pursue eviction under local law, in addition to "
                "any other legal remedies.",
                s.body)}},
      {"11. TERMINATION",
       {bullet("This fixed-term lease expires on the expiration date unless renewed in writing.", s),
        bullet("Early termination requires 60 days written notice and may incur penalties.", s),
        bullet("Tenant must vacate and return keys by noon on the last day of the lease.", s),
        bullet("The property shall be returned in its move-in condition, normal wear and tear excepted.", s)}},
      {"12. GENERAL PROVISIONS",
       {bullet("Governing Law: This Agreement shall be governed by the laws of Ethiopia.", s),
        bullet("Entire Agreement: This document is the complete agreement of the parties and supersedes any prior "
               "agreement.",
               s),
        bullet("Amendments: Changes are valid only in writing and signed by both parties.", s),
        bullet("Notices: Notices shall be given in writing to the addresses listed above.", s),
        bullet("Severability: If any provision is found invalid, the other provisions remain in force.", s),
        bullet("Waiver: Not enforcing a term does not waive the right to enforce it later.", s),
        bullet("Binding Effect: This Agreement binds and benefits the parties and their successors.", s)}},
  };
  // The gap goes before each clause except the first, because the parties section has already
  // added its own space. Twelve clauses therefore get eleven gaps, and the closing statement sets
  // its distance separately.
  for (size_t i = 0; i < clauses.size(); ++i) {
    if (i > 0) body.push_back(pdfGap(18));
    add(section(clauses[i].first, clauses[i].second, s));
  }
  body.push_back(pdfGap(30));
  // No fill is set here, unlike the opening box, so the closing statement stands out by its
  // thicker navy border and bold text.
  PdfBoxStyle closing{.radius = 6, .padding = {12, 12, 12, 12}};
  pdfBoxBorder(closing, kNavy, 2);
  body.push_back(pdfBox(pdfText("IN WITNESS WHEREOF, the parties have executed this Agreement as of the date first written "
                                "above, and each declares having read, understood and agreed to be bound by its terms.",
                                s.bodyBold, PdfAlign::center),
                        closing));
  body.push_back(pdfGap(40));
  PdfBoxStyle signBox{.radius = 8, .padding = {15, 15, 15, 15}};
  pdfBoxBorder(signBox, kLine, 1);
  auto dateColumn = pdfColumn({pdfText("Date:", s.body), pdfGap(8), blackLine(1)});
  // Both signatures, the divider and the two date lines share one bordered box. The date row
  // repeats the two equal columns and the spacing of 30 from the signature row, so each date line
  // falls under its own party.
  body.push_back(pdfBox(pdfColumn({pdfRow({flexItem(signatory("LANDLORD", landlordName, s)),
                                           flexItem(signatory("TENANT", tenantName, s))},
                                          30),
                                   pdfGap(25), pdfBox(nullptr, {.fill = kLine, .fixedHeight = 1}), pdfGap(15),
                                   pdfRow({flexItem(dateColumn), flexItem(pdfColumn({pdfText("Date:", s.body), pdfGap(8), blackLine(1)}))},
                                          30)}),
                        signBox));
  body.push_back(pdfGap(30));
  PdfBoxStyle witnessBox{.fill = kRowAlt, .radius = 8, .padding = {15, 15, 15, 15}};
  pdfBoxBorder(witnessBox, kLine, 1);
  // The two witnesses share the width equally, which also gives their fill-in lines the same
  // length.
  body.push_back(pdfBox(pdfColumn({pdfText("WITNESSES", s.bodyBold.withColor(kNavy).withSize(11)), pdfGap(15),
                                   pdfRow({flexItem(witness("1", s)), flexItem(witness("2", s))}, 30)}),
                        witnessBox));

  // The footer starts from the body style, so it keeps the document's font and colour.
  const PdfTextStyle footer = s.body;
  PdfPageSetup setup;
  setup.margins = {45, 45, 45, 45};
  // The renderer calls the footer function with the page number and the page total, so the footer
  // text can't be prepared beforehand. The function reads local styles by reference, which works
  // because it is used during this call.
  return renderPdfDocument(
      body,
      [&](int page, int pages) {
        // Works on a copy, since the line height of 1.4 meant for paragraphs is reset for these
        // single lines and the shared style must stay as it is from page to page.
        PdfTextStyle f = footer;
        f.lineHeight = 0;
        return pdfColumn({pdfBox(nullptr, {.fill = kLine, .fixedHeight = 1}), pdfGap(8),
                          pdfRow({naturalItem(pdfText("Confidential Document", f.withBold().withSize(7))),
                                  naturalItem(pdfText("Page " + QString::number(page) + " of " + QString::number(pages),
                                                      f.withSize(8))),
                                  naturalItem(pdfText("Initial: ______", f.withSize(7)))},
                                 0, PdfCross::center, PdfMain::spaceBetween)});
      },
      setup, "Rental Agreement");
}

}  // namespace tenvora
