/*
 * Builds the dashboard's overview: reminder cards, the monthly summary, the yearly chart, and the
 * property and room sections. The widgets are kept in members so that the page can reach them
 * after they are built. A tap either switches to another tab, with parameters that say what to
 * show there, or changes the month or year selected on the page. The callbacks reach the page
 * through a guarded pointer, as they are stored in widgets and run long after the build has
 * returned.
 */
#include "features/finance/presentation/dashboard/DashboardPage.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/calendar/CalendarMode.h"
#include "core/calendar/DateArithmetic.h"
#include "core/calendar/PeriodSwitch.h"
#include "core/calendar/PeriodTexts.h"
#include "core/data/repository/DataRepository.h"
#include "core/l10n/Translate.h"
#include "core/ui/cards/DashboardSection.h"
#include "core/ui/navigation/NavigationService.h"
#include "core/ui/text/TextRefresh.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/finance/presentation/dashboard/DashboardColors.h"
#include "features/finance/presentation/dashboard/ExpenseStatCard.h"
#include "features/finance/presentation/dashboard/IncomeExpenseChartCard.h"
#include "features/finance/presentation/dashboard/OverviewCards.h"
#include "features/finance/presentation/dashboard/PeriodHeader.h"
#include "features/lease/domain/rent/ContractRows.h"
#include "features/lease/domain/rent/RentMath.h"

namespace tenvora {
namespace {

// A rounded panel whose taps (outside children that take them) run one action.
class TapPanel : public QWidget {
 public:
  // onTap is called without a test, so it must not be empty.
  TapPanel(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The colour is read from the theme at each paint, so a repaint is enough to follow a theme
    // change.
    p.setBrush(withOpacity(theme().primaryColor, 0.04));
    p.drawRoundedRect(QRectF(rect()), 24, 24);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    // The position is checked because a press that began on the panel may be released outside it;
    // dragging away therefore cancels the tap.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) onTap_();
  }

 private:
  std::function<void()> onTap_;
};

// Sets only the view; callers that need a certain month or year add it to the result.
NavigationParams remindersView(ReminderViewType view) {
  NavigationParams p;
  p.initialViewType = view;
  return p;
}

}  // namespace

// selectedMonth_ and selectedYear_ must be set beforehand, as the headers are given them at the
// end. overview_ is created without a parent, and the widgets made here hang below it and are
// deleted with it.
void DashboardPage::buildOverview() {
  overview_ = new QWidget;
  overview_->setObjectName("dashboardOverview");
  // Turns null when the page is destroyed, which is why each callback tests it before use.
  QPointer<DashboardPage> self(this);
  // Captured by value in the tap actions, since this local is gone by the time they run.
  auto switchTo = [self](int tab, NavigationParams params) {
    if (self) NavigationService::instance().switchTab(QPointer<QObject>(self.data()), tab, params);
  };

  struct ReminderCard {
    const char* key;
    UiIcon icon;
    QColor accent;
    std::function<void()> tap;
  };
  const ReminderCard reminders[] = {
      {"overdue", icons::warning(), palette::orange(),
       [switchTo] { switchTo(NavigationService::kRemindersTab, remindersView(ReminderViewType::overdue)); }},
      {"dueToday", icons::timer(), palette::teal(),
       [switchTo] { switchTo(NavigationService::kRemindersTab, remindersView(ReminderViewType::dueToday)); }},
      {"dueSoon", icons::notifications(), palette::lightGreen(),
       [switchTo] { switchTo(NavigationService::kRemindersTab, remindersView(ReminderViewType::dueSoon)); }},
      {"unresolvedExpenses", icons::payments(), palette::deepPurple(), [switchTo] {
         // The one reminder card that leads to the catalogue tab instead of the reminders.
         NavigationParams p;
         p.catalogue = CatalogueNavigation{true, true};
         switchTo(NavigationService::kCatalogueTab, p);
       }}};
  auto* reminderGrid = new QWidget(overview_);
  auto* rg = new QGridLayout(reminderGrid);
  rg->setContentsMargins(0, 0, 0, 0);
  rg->setSpacing(8);
  // Cards are stored in the order of the array, so code that fills them by index depends on that
  // order. The grid has two columns: card 3 lands in row 1, column 1.
  for (int i = 0; i < 4; ++i) {
    auto* card = new ExpenseStatCard({.titleKey = reminders[i].key, .icon = reminders[i].icon,
                                      .accent = reminders[i].accent, .onTap = reminders[i].tap, .count = 0},
                                     reminderGrid);
    // Shows a zero until real counts are set; the money cards further down start without a value
    // text.
    card->setValueText("0");
    reminderCards_.push_back(card);
    rg->addWidget(card, i / 2, i % 2);
  }
  remindersSection_ = new DashboardSection("paymentReminders", icons::notifications(), {reminderGrid}, overview_);

  // The arrows read selectedMonth_ when tapped, not when built, so repeated taps keep moving from
  // the month then selected.
  monthHeader_ = new PeriodHeader({.label = [](const DateTime& d) { return PeriodTexts::monthYearText(d); },
                                   .onPrevious = [self] { if (self) self->setSelectedMonth(changeMonth(self->selectedMonth_, -1)); },
                                   .onNext = [self] { if (self) self->setSelectedMonth(changeMonth(self->selectedMonth_, 1)); },
                                   .onTap = [self] { if (self) self->pickMonth(); }},
                                  overview_);
  // The money cards inside are given no tap action of their own; the panel has the single one,
  // which opens the reminders for the selected month.
  auto* panel = new TapPanel([self] { if (self) self->openMonthlyPanel(); }, overview_);
  auto* pg = new QGridLayout(panel);
  pg->setContentsMargins(0, 0, 0, 0);
  pg->setSpacing(8);
  struct MoneyCard {
    const char* key;
    UiIcon icon;
    QColor accent;
  };
  const MoneyCard money[] = {{"outstanding", icons::timer(), palette::blue()},
                             {"income", icons::payments(), palette::green()},
                             {"expenses", icons::payments(), palette::red()},
                             {"unresolvedExpenses", icons::warning(), palette::deepPurple()}};
  // Same order and two-column placing as the reminder cards, so `outstanding` is first and
  // `unresolvedExpenses` last.
  for (int i = 0; i < 4; ++i) {
    auto* card = new ExpenseStatCard(
        {.titleKey = money[i].key, .icon = money[i].icon, .accent = money[i].accent, .bordered = true}, panel);
    moneyCards_.push_back(card);
    pg->addWidget(card, i / 2, i % 2);
  }
  // Wraps header and panel in one widget, so the section receives them as a single child with
  // their own spacing.
  auto* monthly = new QWidget(overview_);
  auto* mv = new QVBoxLayout(monthly);
  mv->setContentsMargins(0, 0, 0, 0);
  mv->setSpacing(8);
  mv->addWidget(monthHeader_);
  mv->addWidget(panel);
  monthlySection_ = new DashboardSection("monthlyFinancialSummary", icons::payments(), {monthly}, overview_);

  // Works like the month header except for the tap, which opens the yearly reminders instead of a
  // picker.
  yearHeader_ = new PeriodHeader({.label = [](const DateTime& d) { return PeriodTexts::yearText(d); },
                                  .onPrevious = [self] { if (self) self->setSelectedYear(changeYear(self->selectedYear_, -1)); },
                                  .onNext = [self] { if (self) self->setSelectedYear(changeYear(self->selectedYear_, 1)); },
                                  .onTap = [self, switchTo] {
                                    // Needed although switchTo tests the page as well, because
                                    // selectedYear_ is read before that call.
                                    if (!self) return;
                                    NavigationParams p = remindersView(ReminderViewType::yearly);
                                    p.initialSelectedYear = self->selectedYear_;
                                    switchTo(NavigationService::kRemindersTab, p);
                                  }},
                                 overview_);
  // Ties the chart to the monthly summary: a month reported by the chart becomes the page's
  // selected month.
  chart_ = new IncomeExpenseChartCard([self](const DateTime& month) { if (self) self->setSelectedMonth(month); },
                                      overview_);
  auto* yearly = new QWidget(overview_);
  auto* yv = new QVBoxLayout(yearly);
  yv->setContentsMargins(0, 0, 0, 0);
  yv->setSpacing(8);
  yv->addWidget(yearHeader_);
  yv->addWidget(chart_);
  yearlySection_ = new DashboardSection("yearlyFinancialSummary", icons::dashboard(), {yearly}, overview_);

  propertiesCard_ = new PropertiesOverviewCard(overview_);
  propertiesSection_ = new DashboardSection("propertiesOverview", icons::building(), {propertiesCard_}, overview_);
  roomsCard_ = new RoomsOverviewCard(overview_);
  roomsSection_ = new DashboardSection("roomsOverview", icons::room(), {roomsCard_}, overview_);
  bottom_ = new QWidget(overview_);
  // Both headers get their first period here; later changes go through setSelectedMonth and
  // setSelectedYear.
  monthHeader_->setPeriod(selectedMonth_);
  yearHeader_->setPeriod(selectedYear_);
  // Comes last, when all the sections and cards above exist.
  arrange(false);
}

// Hands over the month selected at the time of the tap, so the reminders open on the month the
// summary shows.
void DashboardPage::openMonthlyPanel() {
  NavigationParams p = remindersView(ReminderViewType::monthly);
  p.initialSelectedMonth = selectedMonth_;
  NavigationService::instance().switchTab(QPointer<QObject>(this), NavigationService::kRemindersTab, p);
}

}  // namespace tenvora
