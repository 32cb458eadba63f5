// One cycle, one status: every surface that tells a due cycle's standing answers alike around midnight, in
// both calendars. Due today all day, overdue from the day after.
#include <gtest/gtest.h>

#include "core/calendar/DateArithmetic.h"
#include "core/calendar/DueDay.h"
#include "core/l10n/Translate.h"
#include "features/payments/presentation/PaymentChips.h"
#include "features/reminders/domain/DashboardCalculator.h"
#include "features/reminders/domain/ReminderViews.h"
#include "features/reminders/presentation/page/DueCards.h"
#include "features/reports/domain/LedgerFacts.h"
#include "tests/features/reminders/ReminderFixtures.h"
#include "tests/support/CalendarScopes.h"

namespace tenvora::test {
namespace {

enum class Want { overdue, today, soon, later };

const char* nameOf(Want w) {
  switch (w) {
    case Want::overdue: return "overdue";
    case Want::today: return "today";
    case Want::soon: return "soon";
    case Want::later: return "later";
  }
  return "";
}

// Past what a surface tells apart, the days decide: "due" is soon or later on every surface, and on one that
// says only "overdue" or not (the ledger documents) also today.
Want dueLater(const DateTime& due, const DateTime& now, bool tellsToday = true) {
  const std::int64_t days = daysUntilDue(due, now);
  if (!tellsToday && days == 0) return Want::today;
  return days <= kDueSoonDays ? Want::soon : Want::later;
}

// What each surface says of a cycle due at `due`, seen at `now`, as one of the four standings.
struct Surface {
  const char* name;
  std::function<Want(const DateTime& due, const DateTime& now)> standing;
};

std::vector<Surface> surfaces() {
  return {
      {"payments table chip",
       [](const DateTime& due, const DateTime& now) {
         std::unique_ptr<StatusChip> chip(dueStatusChip(due, now));
         if (chip->textKey() == "overdueSingular") return Want::overdue;
         if (chip->textKey() == "dueToday") return Want::today;
         EXPECT_EQ(chip->color(), paymentColors::blue());
         return dueLater(due, now);  // the chip says "due" to both
       }},
      {"ledger PDF and workbook",
       [](const DateTime& due, const DateTime& now) {
         Contract c;
         c.contractId = "c";
         c.contractStartDate = due;
         c.contractEndDate = addMonths(due, 12);
         Agreement a;
         a.paymentCycle = 1;
         a.rentPrice = 100;
         const auto rows = contractCycleRows(c, a, {}, now);
         EXPECT_FALSE(rows.empty());
         if (rows.empty() || rows.front().status == LedgerCycleRow::Status::overdue) return Want::overdue;
         return dueLater(due, now, false);  // "due", or "pending"
       }},
      {"open contract's ledger rows",
       [](const DateTime& due, const DateTime& now) {
         // Rows run up to the cycle due today: a later one is not listed, a listed one not overdue is today's.
         Contract c;
         c.contractId = "c";
         c.contractStartDate = due;
         Agreement a;
         a.paymentCycle = 1;
         a.rentPrice = 100;
         const auto rows = contractCycleRows(c, a, {}, now);
         if (rows.empty()) return dueLater(due, now);
         return rows.back().status == LedgerCycleRow::Status::overdue ? Want::overdue : Want::today;
       }},
      {"reminders views",
       [](const DateTime& due, const DateTime& now) {
         auto in = [&](ReminderViewType t) { return inViewWindow(t, due, now, now, now); };
         EXPECT_EQ(in(ReminderViewType::allDue), !in(ReminderViewType::overdue));
         if (in(ReminderViewType::overdue)) return Want::overdue;
         if (in(ReminderViewType::dueToday)) return Want::today;
         return in(ReminderViewType::dueSoon) ? Want::soon : Want::later;
       }},
      {"due card",
       [](const DateTime& due, const DateTime& now) {
         const QString text = dueStatusText(static_cast<int>(daysUntilDue(due, now)));
         if (text == translate("dueToday")) return Want::today;
         if (text.endsWith(translate("overdueSingular"))) return Want::overdue;
         return dueLater(due, now);
       }},
      {"reminder message",
       [](const DateTime& due, const DateTime& now) {
         TenantModel t;
         t.tenantFirstName = "Abebe";
         const QString text = buildReminderMessage(due, t, 100, now, QStringLiteral("Br"));
         if (text.contains("overdue")) return Want::overdue;
         if (text.contains("due today")) return Want::today;
         return dueLater(due, now);
       }},
      {"dashboard",
       [](const DateTime& due, const DateTime& now) {
         DueEntry e;
         e.dueDate = due;
         if (DashboardCalculator::isOverdue(e, now)) return Want::overdue;
         if (DashboardCalculator::isDueToday(e, now)) return Want::today;
         return DashboardCalculator::isDueSoon(e, now) ? Want::soon : Want::later;
       }},
      {"notifications",
       [](const DateTime& due, const DateTime& now) {
         Reminders r(now);
         LedgerData l;
         ContractModel c;
         c.contractId = "c";
         c.contractStartDate = due;
         l.contracts.push_back(c);
         AgreementModel a;
         a.agreementId = "a";
         a.contractId = "c";
         l.agreements.push_back(a);
         r.run(l, true);
         if (r.notifier->shown.empty()) return Want::later;
         const QString title = r.notifier->shown.front().title;
         return title == "Overdue Payment!" ? Want::overdue : title == "Payment Due Today" ? Want::today : Want::soon;
       }},
  };
}

TEST(DueDayEverywhere, OneStatusForOneCycleAroundMidnightInBothCalendars) {
  const auto at = [](int y, int m, int d, int h = 0, int min = 0, int s = 0) { return DateTime::local(y, m, d, h, min, s); };
  struct Case {
    DateTime now;
    DateTime due;
    Want want;
  };
  std::vector<Case> cases;
  // Seen from the first and the last second of 15 January and from its noon.
  for (const DateTime& now : {at(2026, 1, 15), at(2026, 1, 15, 12), at(2026, 1, 15, 23, 59, 59)}) {
    cases.push_back({now, at(2026, 1, 14, 23, 59, 59), Want::overdue});
    cases.push_back({now, at(2026, 1, 14), Want::overdue});
    cases.push_back({now, at(2026, 1, 15), Want::today});
    cases.push_back({now, at(2026, 1, 15, 23, 59, 59), Want::today});
    cases.push_back({now, at(2026, 1, 16), Want::soon});
    cases.push_back({now, at(2026, 1, 18, 23, 59), Want::soon});
    cases.push_back({now, at(2026, 1, 19), Want::later});
  }
  // Across the Ethiopian new year (Meskerem 1 is 11 September 2025) and the end of Meskerem (10 October).
  cases.push_back({at(2025, 9, 10, 23, 59, 59), at(2025, 9, 11), Want::soon});
  cases.push_back({at(2025, 9, 11, 0, 0, 1), at(2025, 9, 11), Want::today});
  cases.push_back({at(2025, 10, 11), at(2025, 10, 10, 23, 59, 59), Want::overdue});
  cases.push_back({at(2025, 10, 10, 23, 59, 59), at(2025, 10, 11), Want::soon});

  const auto all = surfaces();
  for (const bool ethiopian : {false, true}) {
    CalendarModeScope calendar(ethiopian);
    for (const Case& c : cases) {
      for (const Surface& s : all) {
        EXPECT_STREQ(nameOf(s.standing(c.due, c.now)), nameOf(c.want))
            << s.name << ": due " << c.due.toIso8601() << " seen at " << c.now.toIso8601()
            << (ethiopian ? " (Ethiopian)" : " (Gregorian)");
      }
    }
  }
}

}  // namespace
}  // namespace tenvora::test
