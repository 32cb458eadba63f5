// Screens that must agree with themselves after a switch of language and calendar made through the
// settings while they are shown.
#include "app/home/HomeShell.h"
#include "app/lease/LeasePages.h"
#include "app/providers/AppProviders.h"
#include "core/calendar/CalendarMode.h"
#include "core/calendar/DateArithmetic.h"
#include "core/calendar/PeriodTexts.h"
#include "core/l10n/LocaleController.h"
#include "core/l10n/Translate.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/sheets/AppBottomSheetFrame.h"
#include "core/ui/text/TextView.h"
#include "core/ui/text/UiText.h"
#include "features/finance/presentation/dashboard/DashboardPage.h"
#include "features/finance/presentation/dashboard/PeriodHeader.h"
#include "features/payments/presentation/EditTermFieldDialog.h"
#include "features/lease/presentation/tab/LeaseTabDeps.h"
#include "features/reminders/presentation/page/HistoryViews.h"
#include "features/reminders/presentation/page/ReminderHeader.h"
#include "features/settings/presentation/SettingsBloc.h"
#include "tests/app_l10n/TextFaults.h"
#include "tests/features/reminders_ui/ReminderAppFixture.h"
#include "tests/support/EventLoop.h"

namespace tenvora::test {
namespace {

struct Look {
  AppLocale locale;
  bool ethiopian;
};

class SwitchCases : public ReminderApp {
 protected:
  void TearDown() override {
    switchLook({AppLocale::en, false});
    ReminderApp::TearDown();
  }

  void switchLook(Look look) {
    SettingsBloc& settings = *app->providers().get<SettingsBloc>();
    const std::string code = look.locale == AppLocale::am ? "am" : "en";
    if (settings.state().settings.preferredLanguage != code) settings.add(ChangeLanguage{code});
    if (settings.state().settings.useEthiopianCalendar != look.ethiopian) settings.add(ToggleCalendarType{});
    ASSERT_TRUE(app->waitFor([&] {
      return LocaleController::instance().locale() == look.locale && ethiopianCalendarEnabled() == look.ethiopian &&
             !uiTextsRefreshPending();
    }));
    app->settle();
    drainEvents();
  }

  DateTime today() const { return app->clock().now(); }
  HomeShell* shell() const { return app->find<HomeShell>(); }
};

constexpr Look kLooks[] = {{AppLocale::am, true}, {AppLocale::en, false}, {AppLocale::am, false}, {AppLocale::en, true}};

// The headings are painted in the new language and both period headers hold today in the new calendar.
TEST_F(SwitchCases, TheDashboardHeadingsAndPeriodsFollowEachSwitch) {
  ASSERT_NE(openRemindersTab(), nullptr);
  shell()->selectPage(0);
  auto* dashboard = dynamic_cast<DashboardPage*>(shell()->page(0));
  ASSERT_NE(dashboard, nullptr);
  for (const Look look : kLooks) {
    switchLook(look);
    const std::string tag = (look.locale == AppLocale::am ? "am" : "en") + std::string(look.ethiopian ? "/EC" : "/GC");
    // Ethiopic is painted a word at a time: the pieces in paint order make the text.
    const QString shown = shownTexts(dashboard).join(QString());
    for (const char* key : {"paymentReminders", "monthlyFinancialSummary", "yearlyFinancialSummary",
                            "propertiesOverview", "roomsOverview", "overdue", "income"})
      EXPECT_TRUE(shown.contains(translate(key))) << tag << " " << key;
    EXPECT_EQ(dashboard->selectedMonth(), firstDayOfMonthOf(today())) << tag;
    EXPECT_TRUE(isSameYear(dashboard->selectedYear(), today())) << tag;
    EXPECT_EQ(dashboard->monthHeader()->labelText(), PeriodTexts::monthYearText(today())) << tag;
    EXPECT_EQ(dashboard->yearHeader()->labelText(), PeriodTexts::yearText(today())) << tag;
  }
}

// The header names the month of the new calendar, every card under it is due in that month, and the
// summary counts the month's payments in the new language ("1 payment", "5 payments").
TEST_F(SwitchCases, TheRemindersHeaderCardsAndSummaryAgreeAfterEachSwitch) {
  ASSERT_NE(openRemindersTab(), nullptr);
  shell()->selectPage(3);
  click(page()->header()->chip(ReminderViewType::monthly));
  struct Case {
    Look look;
    ReminderViewType view;
    QString count;  // the summary's count, none when the period has no payment
  };
  const Case cases[] = {
      {{AppLocale::en, false}, ReminderViewType::monthly, "1 payment"},
      {{AppLocale::am, false}, ReminderViewType::monthly, "1 ክፍያ"},
      {{AppLocale::am, true}, ReminderViewType::monthly, {}},  // 2 January is in the month before ጥር
      {{AppLocale::am, true}, ReminderViewType::yearly, "5 ክፍያዎች"},
      {{AppLocale::en, false}, ReminderViewType::yearly, "1 payment"},
      {{AppLocale::en, true}, ReminderViewType::yearly, "5 payments"},
      {{AppLocale::en, true}, ReminderViewType::monthly, {}},
  };
  for (const Case& c : cases) {
    if (page()->viewType() != c.view) click(page()->header()->chip(c.view));
    switchLook(c.look);
    const std::string tag = (c.look.locale == AppLocale::am ? "am" : "en") + std::string(c.look.ethiopian ? "/EC " : "/GC ") +
                            std::to_string(int(c.view));
    const bool monthly = c.view == ReminderViewType::monthly;
    const DateTime period = monthly ? page()->selectedMonth() : page()->selectedYear();
    EXPECT_TRUE(monthly ? isSameMonth(period, today()) : isSameYear(period, today())) << tag;
    EXPECT_EQ(page()->header()->periodTitle()->text(),
              monthly ? PeriodTexts::monthYearText(today()) : PeriodTexts::yearText(today()))
        << tag;
    for (const DueEntry& e : page()->shownEntries())
      EXPECT_TRUE(monthly ? isSameMonth(e.dueDate, period) : isSameYear(e.dueDate, period))
          << tag << " " << e.dueDate.toIso8601();
    auto* summary = page()->summaryCard();
    auto* count = summary ? summary->findChild<TextView*>("paymentCountChip") : nullptr;
    EXPECT_EQ(count ? count->text() : QString(), c.count) << tag;
  }
}

// The one-field edit sheet of a term, left open over a switch: its title and its hint (painted while
// the field is empty) read the new table.
TEST_F(SwitchCases, TheEditTermSheetTitleAndHintFollowASwitch) {
  ASSERT_NE(openRemindersTab(), nullptr);
  for (const char* key : {"rentPrice", "paymentCycle"}) {
    QCoro::connect(showEditTermFieldDialog(app->currentPage(), key, {}, {}, leaseTabDeps(app->providers()).view),
                   app->currentPage(), [] {});
    ASSERT_TRUE(app->waitFor([] { return ModalRoute::topmost() && ModalRoute::topmost()->findChild<EditTermFieldSheet*>(); }));
    for (const Look look : {Look{AppLocale::am, true}, Look{AppLocale::en, false}}) {
      switchLook(look);
      const std::string tag = std::string(key) + (look.locale == AppLocale::am ? " am" : " en");
      auto* frame = ModalRoute::topmost()->findChild<AppBottomSheetFrame*>();
      ASSERT_NE(frame, nullptr) << tag;
      EXPECT_EQ(frame->titleView()->text(), translate("edit") + " " + translate(key)) << tag;
      EXPECT_TRUE(shownTexts(ModalRoute::topmost()).join(QString()).contains(translate("enter") + " " + translate(key)))
          << tag;
    }
    WidgetFixture::closeRoutes();
  }
}

}  // namespace
}  // namespace tenvora::test
