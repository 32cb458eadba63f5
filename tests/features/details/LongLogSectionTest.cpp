#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWidgetAction>

#include "app/theme/AppTheme.h"
#include "core/foundation/EnumNames.h"
#include "core/l10n/LocaleController.h"
#include "core/ui/cards/PopupActionMenu.h"
#include "core/ui/expansion/AppExpansionTile.h"
#include "core/ui/text/TextView.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/SurfaceBox.h"
#include "core/ui/widgets/LazyRows.h"
#include "features/details/presentation/logs/PropertyLogSection.h"
#include "tests/features/details/MemoryLogs.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RenderToPng.h"

using namespace tenvora;

namespace {

constexpr int kLogs = 3000;  // above the count split on a worker

// Expense i was made on day i: every third one is resolved (five days later), every fifth has no amount,
// every seventh has a title long enough to wrap onto the second line.
std::vector<PropertyLogModel> expenses(int count) {
  std::vector<PropertyLogModel> out;
  for (int i = 0; i < count; ++i) {
    PropertyLogModel log;
    log.logId = "E" + std::to_string(i);
    log.propertyId = "R1";
    log.logType = LogType::expense;
    log.title = i % 7 == 0 ? "Repair of the water pump, the tank valve and the pipes on the roof, expense " + std::to_string(i)
                           : "Expense " + std::to_string(i);
    if (i % 5) log.amount = 10.0 + i;
    log.createdAt = DateTime::local(2020, 1, 1).addDays(i);
    if (i % 3 == 0) log.resolvedAt = log.createdAt.addDays(5);
    out.push_back(log);
  }
  return out;
}

struct LongSection {
  std::shared_ptr<test::MemoryLogs> repo = std::make_shared<test::MemoryLogs>();
  std::shared_ptr<PropertyLogBloc> bloc;
  QWidget window;
  PropertyLogSection* panel = nullptr;

  explicit LongSection(int count) {
    repo->logs = expenses(count);
    bloc = test::logBlocOver(repo);
    window.resize(600, 700);
    panel = new PropertyLogSection(bloc, "R1", "U1", LogType::expense, {}, &window);
    panel->resize(600, 700);
    window.show();
  }
  // The split arrives from its worker; the section then shows its rows.
  bool shown() {
    return test::waitUntil([&] { return panel->rows(false) && panel->rows(false)->isVisible(); }) &&
           (test::drainEvents(), true);
  }
  QScrollArea* scroll() const { return panel->findChild<QScrollArea*>(); }
  // The open list's heading, in the language of the build shown.
  QString heading() const {
    auto* block = panel->findChild<AppExpansionTile*>("openBlock");
    auto* text = block ? block->findChild<TextView*>() : nullptr;
    return text ? text->text() : QString();
  }
  static QString bodyOf(QWidget* row) {
    auto* body = row ? row->findChild<TextView*>("logBody") : nullptr;
    return body ? body->text() : QString();
  }
  static QString bodyOf(const PropertyLogModel& log) { return QString::fromStdString(log.title); }
};

}  // namespace

// Of 2,000 open and 1,000 resolved expenses only a screenful of rows exists, in the list's order, each as high
// as its own layout wants it; scrolling makes the rows coming into view and drops the ones that left.
TEST(LongLogSection, RowsAreMadeAsTheyScrollIntoView) {
  LongSection s(kLogs);
  ASSERT_TRUE(s.shown());
  LazyRows* open = s.panel->rows(false);
  ASSERT_EQ(open->count(), 2000);
  EXPECT_EQ(s.panel->findChild<TextView*>("openCount")->text(), "2000 items");
  EXPECT_EQ(s.panel->findChild<TextView*>("resolvedCount")->text(), "1000 items");
  EXPECT_LT(open->builtRows().size(), 40u);
  // Newest first: the open expense made last is on top, the oldest at the end.
  const auto logs = expenses(kLogs);
  EXPECT_EQ(LongSection::bodyOf(open->rowAt(0)), LongSection::bodyOf(logs[2999]));
  EXPECT_EQ(LongSection::bodyOf(open->rowAt(1)), LongSection::bodyOf(logs[2998]));
  const auto laidOutAsItWants = [](LazyRows* column) {
    int wrapped = 0;
    for (QWidget* row : column->builtRows()) {
      EXPECT_EQ(row->height(), row->heightForWidth(row->width())) << LongSection::bodyOf(row).toStdString();
      wrapped += LongSection::bodyOf(row).size() > 40;
    }
    EXPECT_GT(wrapped, 0) << "no two-line body among the rows looked at";
  };
  laidOutAsItWants(open);

  // The end of the open list: the oldest open expense (E1, as E0 is resolved) is made, the top rows are gone.
  QScrollBar* bar = s.scroll()->verticalScrollBar();
  const int topOfResolved = s.panel->findChild<AppExpansionTile*>("resolvedBlock")->mapTo(s.scroll()->widget(), QPoint()).y();
  bar->setValue(topOfResolved - s.scroll()->viewport()->height());
  test::drainEvents();
  EXPECT_EQ(LongSection::bodyOf(open->rowAt(1999)), LongSection::bodyOf(logs[1]));
  EXPECT_EQ(open->rowAt(0), nullptr);
  EXPECT_LT(open->builtRows().size(), 40u);
  laidOutAsItWants(open);

  // The resolved list opens collapsed; opened and scrolled to, it makes its first rows, newest resolved first.
  LazyRows* resolved = s.panel->rows(true);
  ASSERT_NE(resolved, nullptr);
  EXPECT_TRUE(resolved->builtRows().empty());
  s.panel->findChild<AppExpansionTile*>("resolvedBlock")->toggle();
  test::drainEvents();
  bar->setValue(resolved->mapTo(s.scroll()->widget(), QPoint()).y());
  test::drainEvents();
  EXPECT_EQ(LongSection::bodyOf(resolved->rowAt(0)), LongSection::bodyOf(logs[2997]));
  EXPECT_LT(resolved->builtRows().size(), 40u);
  bar->setValue(bar->maximum());
  test::drainEvents();
  EXPECT_EQ(LongSection::bodyOf(resolved->rowAt(999)), LongSection::bodyOf(logs[0]));
  EXPECT_LT(resolved->builtRows().size() + open->builtRows().size(), 40u);
}

// 50,000 expenses: both lists open and scrolled to their very ends show the oldest rows, still a screenful made.
TEST(LongLogSection, TheEndsOfFiftyThousandRows) {
  constexpr int kMany = 50000;
  LongSection s(kMany);
  ASSERT_TRUE(s.shown());
  LazyRows* open = s.panel->rows(false);
  LazyRows* resolved = s.panel->rows(true);
  ASSERT_TRUE(open && resolved);
  EXPECT_EQ(open->count(), 33333);
  EXPECT_EQ(resolved->count(), 16667);
  s.panel->findChild<AppExpansionTile*>("resolvedBlock")->toggle();
  test::drainEvents();
  QScrollBar* bar = s.scroll()->verticalScrollBar();
  const int endOfOpen = open->mapTo(s.scroll()->widget(), QPoint(0, open->height())).y();
  bar->setValue(endOfOpen - s.scroll()->viewport()->height());
  test::drainEvents();
  EXPECT_EQ(LongSection::bodyOf(open->rowAt(open->count() - 1)), "Expense 1");
  bar->setValue(bar->maximum());
  test::drainEvents();
  EXPECT_EQ(LongSection::bodyOf(resolved->rowAt(resolved->count() - 1)),
            QString::fromStdString(expenses(1).front().title));
  EXPECT_LT(open->builtRows().size() + resolved->builtRows().size(), 40u);
  for (QWidget* row : resolved->builtRows()) EXPECT_EQ(row->height(), row->heightForWidth(row->width()));
}

// The row menu of a row in a long list resolves it: the list follows, and the row that moved eases to its
// fainter look. A language switch redraws the headings and counts in Amharic.
TEST(LongLogSection, AnInlineActionAndALanguageSwitch) {
  LongSection s(kLogs);
  ASSERT_TRUE(s.shown());
  QWidget* top = s.panel->rows(false)->rowAt(0);
  ASSERT_NE(top, nullptr);
  auto* menu = top->findChild<PopupActionMenu*>();
  ASSERT_NE(menu, nullptr);
  QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_NE(menu->lastMenu(), nullptr);
  QWidget* paid = static_cast<QWidgetAction*>(menu->lastMenu()->actions()[0])->defaultWidget();
  QTest::mouseClick(paid, Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_TRUE(test::waitUntil([&] {
    return s.panel->rows(false) && s.panel->rows(false)->count() == 1999 && s.panel->rows(true)->count() == 1001;
  }));
  test::drainEvents();
  EXPECT_EQ(s.panel->findChild<TextView*>("openCount")->text(), "1999 items");
  EXPECT_EQ(LongSection::bodyOf(s.panel->rows(false)->rowAt(0)), "Expense 2998");

  const QString english = s.heading();
  EXPECT_EQ(english, "Unresolved Expenses");
  test::runTask(LocaleController::instance().switchLocale(AppLocale::am));
  s.panel->retranslate();
  EXPECT_TRUE(test::waitUntil([&] { return s.heading() == uiText("unresolvedExpenses"); }));
  EXPECT_NE(s.heading(), english);
  EXPECT_EQ(LongSection::bodyOf(s.panel->rows(false)->rowAt(0)), "Expense 2998");
  test::runTask(LocaleController::instance().switchLocale(AppLocale::en));
}

// Far down the open list, a row marked paid from its menu leaves the list, which stays where it was scrolled
// to: the row after it moves up into its place, and what is built stays a screenful.
TEST(LongLogSection, APaymentFarDownKeepsThePlace) {
  LongSection s(kLogs);
  ASSERT_TRUE(s.shown());
  QScrollBar* bar = s.scroll()->verticalScrollBar();
  const auto placeOf = [&](int index) {
    LazyRows* open = s.panel->rows(false);
    return open->mapTo(s.scroll()->widget(), QPoint(0, open->rowTop(index))).y();
  };
  const int place = placeOf(1500);
  bar->setValue(place);
  test::drainEvents();
  QWidget* row = s.panel->rows(false)->rowAt(1500);
  ASSERT_NE(row, nullptr);
  const QString next = LongSection::bodyOf(s.panel->rows(false)->rowAt(1501));
  const auto& shown = std::get<PropertyLogLoaded>(s.bloc->state()).logs;
  const auto log = std::find_if(shown.begin(), shown.end(), [&](const PropertyLogEntity& l) {
    return QString::fromStdString(l.title) == LongSection::bodyOf(row);
  });
  ASSERT_NE(log, shown.end());
  s.panel->onMenu(*log, "toggle");  // the row menu's "paidFor"
  ASSERT_TRUE(test::waitUntil([&] { return s.panel->rows(false) && s.panel->rows(false)->count() == 1999; }));
  test::drainEvents();
  // The list shown anew is a new page; the place on it is the one left.
  EXPECT_EQ(s.scroll()->verticalScrollBar()->value(), place);
  EXPECT_EQ(placeOf(1500), place);
  EXPECT_EQ(LongSection::bodyOf(s.panel->rows(false)->rowAt(1500)), next);
  EXPECT_EQ(s.panel->rows(false)->rowAt(0), nullptr) << "the top of the list is not built again";
  EXPECT_LT(s.panel->rows(false)->builtRows().size(), 40u);
}

TEST(LongLogSection, RendersOfALongSection) {
  LongSection s(kLogs);
  ASSERT_TRUE(s.shown());
  for (AppLocale locale : {AppLocale::en, AppLocale::am}) {
    test::runTask(LocaleController::instance().switchLocale(locale));
    s.panel->retranslate();
    ASSERT_TRUE(test::waitUntil([&] { return s.heading() == uiText("unresolvedExpenses"); }));
    for (bool light : {true, false}) {
      applyTheme(*qApp, light);
      test::drainEvents();
      s.scroll()->verticalScrollBar()->setValue(0);  // the header, its totals and the newest rows
      test::drainEvents();
      const QString file = QStringLiteral("long-log-section-%1-%2").arg(light ? "light" : "dark",
          QString::fromUtf8(enumName(locale).data(), qsizetype(enumName(locale).size())));
      EXPECT_FALSE(test::renderToPng(s.panel, file, theme().surface).isNull());
    }
  }
  test::runTask(LocaleController::instance().switchLocale(AppLocale::en));
  applyTheme(*qApp, true);
}
