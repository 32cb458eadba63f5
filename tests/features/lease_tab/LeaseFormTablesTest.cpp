// Table-driven checks of the lease tab's pure parts: the period input's reports, the duration field's end
// text, the summary card's modes and rows, the edit sheet's kinds and output.
#include <gtest/gtest.h>

#include "core/calendar/DateArithmetic.h"
#include "core/calendar/DateDisplay.h"
#include "core/l10n/Translate.h"
#include "features/payments/presentation/EditTermFieldDialog.h"
#include "features/lease/presentation/tab/LeaseFormRules.h"
#include "features/lease/presentation/tab/LeasePeriodState.h"
#include "features/lease/presentation/tab/LeaseSummaryTexts.h"
#include "features/lease/domain/rent/RentMath.h"

using namespace tenvora;

namespace {

// The 15th exists in every month, so adding months to this date gives the 15th again and no row
// depends on how a short month is handled.
const DateTime kStart = DateTime::local(2026, 1, 15);

// The report of a state in which nothing is chosen: no month count and no end date, so only the
// mode flag tells the two uses apart.
LeasePeriodReport none(bool durationMode) { return {std::nullopt, std::nullopt, durationMode}; }

}  // namespace

TEST(LeasePeriodInput, ReportsWhatTheFormStores) {
  // Each row drives a fresh state through its own methods. The years and months are what the
  // selectors hold afterwards, which can differ from the reported length: in end-date mode they
  // are 0 even when an end date is reported.
  struct Case {
    const char* what;
    std::function<void(LeasePeriodState&)> act;
    LeasePeriodReport expected;
    int years, months;
  };
  // Lengths are years * 12 + months, so 4 years 12 months gives 4 * 12 + 12 = 60, the same as 5
  // years. The order of calls matters in the 5-year row: the 3 months are picked first and must be
  // gone once 5 years is selected. A part month counts as a whole one: 15 January 2026 plus 14
  // months and 10 days is 25 March 2027, reported as 15 months (1 year 3 months) while the end
  // stays 25 March.
  const Case cases[] = {
      {"0 years 0 months", [](LeasePeriodState&) {}, none(true), 0, 0},
      {"1 year 3 months", [](LeasePeriodState& s) { s.selectYears(1, kStart); s.selectMonths(3, kStart); },
       {15, addMonths(kStart, 15), true}, 1, 3},
      {"4 years 12 months is the longest by months",
       [](LeasePeriodState& s) { s.selectYears(4, kStart); s.selectMonths(12, kStart); }, {60, addMonths(kStart, 60), true}, 4, 12},
      {"5 years drops the months", [](LeasePeriodState& s) { s.selectMonths(3, kStart); s.selectYears(5, kStart); },
       {60, addMonths(kStart, 60), true}, 5, 0},
      {"end-date mode before a pick", [](LeasePeriodState& s) { s.chooseByDate(); }, none(false), 0, 0},
      {"end-date mode after a pick", [](LeasePeriodState& s) { s.pickEndDate(kStart.addDays(400)); },
       {std::nullopt, kStart.addDays(400), false}, 0, 0},
      {"a 2-year duration keeps its end date as the chosen one",
       [](LeasePeriodState& s) { s.selectYears(2, kStart); s.chooseByDate(); }, {std::nullopt, addMonths(kStart, 24), false}, 0, 0},
      {"14 months and 10 days count as 15 months, the picked end date kept",
       [](LeasePeriodState& s) { s.pickEndDate(addMonths(kStart, 14).addDays(10)); s.chooseByDuration(kStart); },
       {15, addMonths(kStart, 14).addDays(10), true}, 1, 3},
      {"a moved start keeps a chosen year and ends it a year later",
       [](LeasePeriodState& s) { s.selectYears(1, kStart); s.moveStart(kStart.addDays(10)); },
       {12, addMonths(kStart.addDays(10), 12), true}, 1, 0},
      {"a moved start keeps a picked end date after it",
       [](LeasePeriodState& s) { s.pickEndDate(kStart.addDays(400)); s.moveStart(kStart.addDays(30)); },
       {std::nullopt, kStart.addDays(400), false}, 0, 0},
      {"a start moved past the picked end date drops it",
       [](LeasePeriodState& s) { s.pickEndDate(kStart.addDays(40)); s.moveStart(kStart.addDays(100)); }, none(false), 0, 0},
  };
  for (const auto& c : cases) {
    // Duration mode without an end date is the common starting point, which is why the first row,
    // whose action does nothing, expects none(true).
    LeasePeriodState s = LeasePeriodState::fromInputs(kStart, std::nullopt, true);
    c.act(s);
    // The rows differ mainly in a lambda, which cannot be printed, so the description is what
    // identifies a failing one.
    EXPECT_EQ(s.report(), c.expected) << c.what;
    EXPECT_EQ(s.years, c.years) << c.what;
    EXPECT_EQ(s.months, c.months) << c.what;
  }
}

// The selectors are filled from the span between start and end: 30 months becomes 2 years 6
// months, and 70 months is cut to 5 years 0 months. An end on or before the start counts as no end
// at all.
TEST(LeasePeriodInput, StartsFromTheStoredLengthCutToSixtyMonths) {
  struct Case {
    std::optional<DateTime> end;
    int years, months;
    bool holdsEnd;
  };
  // In the 70-month row only the selectors are cut; an end date is still held.
  const Case cases[] = {{addMonths(kStart, 70), 5, 0, true},
                        {addMonths(kStart, 30), 2, 6, true},
                        {kStart, 0, 0, false},
                        {kStart.addDays(-3), 0, 0, false},
                        {std::nullopt, 0, 0, false}};
  for (const auto& c : cases) {
    const auto s = LeasePeriodState::fromInputs(kStart, c.end, true);
    EXPECT_EQ(s.years, c.years);
    EXPECT_EQ(s.months, c.months);
    EXPECT_EQ(s.endDate.has_value(), c.holdsEnd);
    // Five years already is the 60-month limit, so the months selector is expected to be off in
    // the first row alone.
    EXPECT_EQ(s.monthsEnabled(), c.years < 5);
  }
}

TEST(LeaseForm, DurationFieldEndText) {
  const DateTime end = addMonths(kStart, 6);
  struct Case {
    bool durationMode;
    QString months;
    std::optional<DateTime> end;
    QString expected;
  };
  // A missing end date wins over any month count. Otherwise duration mode splits the count, 27
  // into 2 years 3 months, and shows a text that is no number as typed. An empty count, or
  // end-date mode, falls back to the end date.
  const Case cases[] = {
      {true, "6", std::nullopt, translate("notSet")},
      {true, "6", end, "6 " + translate("months")},
      {true, "12", end, "1 " + translate("year")},
      {true, "27", end, "2 " + translate("years") + " 3 " + translate("months")},
      {true, "x", end, "x " + translate("months")},
      {true, "", end, "Ends on " + formatAppDate(end)},
      {false, "6", end, "Ends on " + formatAppDate(end)},
  };
  // Three rows share the months text "6", so a failure there has to be told apart by the expected
  // value as well.
  for (const auto& c : cases) EXPECT_EQ(leaseEndText(c.durationMode, c.months, c.end), c.expected) << c.months.toStdString();
}

TEST(LeaseForm, ValidatorsAndRentReading) {
  EXPECT_EQ(validateLeaseRent(""), translate("rentPriceIsRequired"));
  EXPECT_EQ(validateLeaseRent("0"), translate("rentPriceMustBeGreaterThanZero"));
  EXPECT_EQ(validateLeaseRent("."), translate("pleaseEnterAValidNumber"));
  // An empty result means the input is accepted; the thousands separator is allowed and is dropped
  // when the rent is read.
  EXPECT_FALSE(validateLeaseRent("5,000"));
  EXPECT_EQ(leaseRentOf("5,000"), std::optional<double>(5000));
  EXPECT_EQ(validateLeaseCycle("a"), translate("pleaseEnterAValidNumber"));
  // A duration of "0" is reported as missing, not as an invalid number.
  EXPECT_EQ(validateLeaseDuration(true, "0", std::nullopt), translate("durationIsRequired"));
  EXPECT_EQ(validateLeaseDuration(false, "", std::nullopt), translate("endDateIsRequired"));
  EXPECT_EQ(leaseRentTitle("3"), translate("rentPrice") + " " + translate("per") + " 3 " + translate("month"));
  EXPECT_EQ(leaseRentTitle(""), translate("rentPrice") + " " + translate("per") + " " + translate("cycle"));
}

TEST(LeaseSummary, ModesAndRows) {
  struct Case {
    QString propertyId;
    bool tenant, lease;
    LeaseSummaryMode mode;
    bool inactive, toggles;
  };
  // The unit is checked first, so without one the tenant and lease flags change nothing. An open
  // lease then outranks a missing tenant: that row shows the terms yet stays inactive. Only unit,
  // tenant and lease together make the card active.
  const Case cases[] = {{"", false, false, LeaseSummaryMode::noUnit, true, false},
                        {"", true, true, LeaseSummaryMode::noUnit, true, false},
                        {"u", false, false, LeaseSummaryMode::noTenant, true, false},
                        {"u", true, false, LeaseSummaryMode::fillInLease, true, true},
                        {"u", false, true, LeaseSummaryMode::terms, true, true},
                        {"u", true, true, LeaseSummaryMode::terms, false, true}};
  for (const auto& c : cases) {
    LeaseSummaryInputs in;
    in.propertyId = c.propertyId;
    in.hasTenant = c.tenant;
    in.hasOpenLease = c.lease;
    EXPECT_EQ(leaseSummaryModeOf(in), c.mode);
    EXPECT_EQ(in.inactive(), c.inactive);
    EXPECT_EQ(in.tapToggles(), c.toggles);
  }
  // One input object is changed step by step from here on, so each check depends on the fields set
  // or reset before it.
  LeaseSummaryInputs in;
  in.endDate = addMonths(kStart, 12);
  in.durationMonths = 12;
  EXPECT_EQ(summaryDurationText(in), translate("until") + " " + formatAppDate(*in.endDate)) << "an end date wins";
  in.endDate.reset();
  // The card keeps the plain month count here, unlike leaseEndText, which turns 12 months into 1
  // year.
  EXPECT_EQ(summaryDurationText(in), "12 " + translate("months"));
  in.paymentCycle = 1;
  EXPECT_EQ(summaryCycleText(in), translate("every") + " 1 " + translate("month"));
  in.paymentCycle.reset();
  EXPECT_EQ(summaryCycleText(in), translate("notSet"));
  in.documentPath = "/x/Scan.PDF";
  EXPECT_TRUE(in.documentPathIsPdf());
}

TEST(LeaseSummary, DownloadNamesFromContentAndPath) {
  const QByteArray pdf("%PDF-1.7 ...");
  const QByteArray jpeg = QByteArray::fromHex("FFD8FFE000104A464946");
  const QByteArray png = QByteArray::fromHex("89504E470D0A1A0A");
  EXPECT_EQ(downloadBaseName(pdf, std::nullopt), "contract");
  // The content decides before the path does: image bytes give the image name although the path
  // ends in .pdf.
  EXPECT_EQ(downloadBaseName(jpeg, QString("x/a.pdf")), "contract_image");
  EXPECT_EQ(downloadBaseName(png, std::nullopt), "contract_image");
  // Without content the name is the last path segment, less its extension and any query; a URL
  // with no such segment falls back to "contract".
  EXPECT_EQ(downloadBaseName(std::nullopt, QString("/home/u/Tenvora/Pictures/contracts/c1/lease_scan.jpg")), "lease_scan");
  EXPECT_EQ(downloadBaseName(std::nullopt, QString("https://h/storage/v1/object/public/contract-files/c1/deed.pdf?t=1")), "deed");
  EXPECT_EQ(downloadBaseName(std::nullopt, QString("https://h/")), "contract");
  EXPECT_EQ(leaseFolder("Tower", "Abebe Kebede", 2026),
            (QStringList{"Managed Properties", "Tower", "Tenant Records", "Abebe Kebede", "2026"}));
}

TEST(EditTermSheet, KindsStartTextsAndOutput) {
  struct Case {
    QString label, value;
    TermFieldKind kind;
    QString start, typed, out;
  };
  // The rent is grouped for display and ungrouped on output: 1500.5 starts as "1,500.5" and leaves
  // as "1500.5". An emptied or unreadable rent gives "0", while an emptied cycle stays empty and
  // general text keeps its spaces. The cycle is recognised even with "New " before its label.
  const Case cases[] = {
      {translate("rentPrice"), "1500.5", TermFieldKind::rent, "1,500.5", "1,500.5", "1500.5"},
      {translate("rentPrice"), "0.00", TermFieldKind::rent, "0", "", "0"},
      {translate("rentPrice"), "abc", TermFieldKind::rent, "abc", "abc", "0"},
      {"New " + translate("paymentCycle"), "3", TermFieldKind::cycle, "3", "", ""},
      {"Note", "x", TermFieldKind::general, "x", " y ", " y "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(termFieldKindOf(c.label), c.kind) << c.label.toStdString();
    EXPECT_EQ(termFieldStartText(c.kind, c.value), c.start) << c.value.toStdString();
    // The output is computed from the row's typed text, not from the start text, so a row can
    // stand for a field the user has cleared.
    EXPECT_EQ(termFieldOutput(c.kind, c.typed), c.out) << c.typed.toStdString();
  }
}
