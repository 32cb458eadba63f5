// Every money figure of the running application in the one display form, every amount field in the form money is
// typed, walked over the reminders, tax, ledger, lease and dashboard screens.
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRegularExpression>

#include "core/data/repository/DataRepository.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/navigation/NavigationService.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/text/TextView.h"
#include "features/finance/presentation/dashboard/DashboardPage.h"
#include "features/finance/presentation/dashboard/ExpenseStatCard.h"
#include "features/finance/presentation/tax/TaxCalculationScreen.h"
#include "features/payments/presentation/PaymentRow.h"
#include "features/lease/presentation/tab/LeaseSummaryCard.h"
#include "features/lease/presentation/tab/LeaseTab.h"
#include "features/reminders/presentation/page/DueCards.h"
#include "features/reminders/presentation/page/HistoryViews.h"
#include "features/reminders/presentation/page/ReminderHeader.h"
#include "tests/features/reminders_ui/ReminderAppFixture.h"
#include "tests/support/FakeClock.h"

using namespace tenvora;

namespace {

// Shown as money it is "1,452 Br", and in an amount field "1,451.61". Neither form equals the
// stored value, so a wrong form or a rounded save shows up.
constexpr double kOddRent = 1451.612903;  // Sara's rent and payment: a figure that needs rounding

class MoneyForms : public test::ReminderApp {
 protected:
  // Overwrites the rent of one agreement and the amount of its payment in the repository. It has
  // to run before the pages are opened, so that they load this figure. Each lookup must find
  // exactly one record before it is changed.
  void oddRent() {
    auto repo = app->registry().get<DataRepository>();
    auto agreements = repo->get<Agreement>({Condition::eq("agreementId", std::string("a-c2"))}).value();
    ASSERT_EQ(agreements.size(), 1u);
    agreements[0].rentPrice = kOddRent;
    ASSERT_TRUE(repo->upsertLocalOnly(agreements[0]).ok());
    auto payments = repo->get<Payment>({Condition::eq("paymentId", std::string("p-c2-0"))}).value();
    ASSERT_EQ(payments.size(), 1u);
    payments[0].paidAmount = kOddRent;
    ASSERT_TRUE(repo->upsertLocalOnly(payments[0]).ok());
  }
  double storedRent() {
    auto repo = app->registry().get<DataRepository>();
    // A missing rent reads as -1, which cannot be mistaken for the expected figure.
    return repo->get<Agreement>({Condition::eq("agreementId", std::string("a-c2"))}).value().at(0).rentPrice.value_or(-1);
  }

  // The texts a user sees in the widget and what stands over it: text views, labels, fields, stat cards.
  static QStringList textsOf(QWidget* root) {
    // The root is listed before its descendants, and only widgets visible relative to it count. A
    // null root gives an empty list, so a wait can call this before the page exists.
    QStringList out;
    if (!root) return out;
    QList<QWidget*> all = root->findChildren<QWidget*>();
    all.prepend(root);
    for (QWidget* w : all) {
      if (!w->isVisibleTo(root)) continue;
      // The first type that fits decides which text is taken. For a list view of due cards the
      // amounts come from its model, with an empty text where an entry has none.
      if (auto* t = qobject_cast<TextView*>(w)) out << t->text();
      else if (auto* l = qobject_cast<QLabel*>(w)) out << l->text();
      else if (auto* e = qobject_cast<QLineEdit*>(w)) out << e->text();
      else if (auto* c = dynamic_cast<ExpenseStatCard*>(w)) out << c->valueText();
      else if (auto* list = qobject_cast<QListView*>(w))
        if (auto* cards = dynamic_cast<DueEntryModel*>(list->model()))
          for (const DueCardItem& item : cards->items()) out << item.amountText.value_or(QString());
    }
    return out;
  }
  // Unlike textsOf, this includes hidden fields and leaves out the root itself.
  static QStringList fieldTextsOf(QWidget* root) {
    QStringList out;
    if (root)
      for (QLineEdit* e : root->findChildren<QLineEdit*>()) out << e->text();
    return out;
  }
  // Money shown: grouped whole units with the symbol after them ("1,452 Br"); never decimals, another
  // spelling of the currency, a raw double or "nan".
  static void expectDisplayForm(const QStringList& texts, const char* where) {
    // Captures the figure before the symbol loosely, including a wrong one such as "1452" or
    // "1,451.61", so that the strict pattern below can reject it.
    static const QRegularExpression beforeBr(QStringLiteral("(-?[0-9][0-9.,]*)\\s*Br\\b"));
    // One to three digits, then groups of exactly three: "1,452" and "452" match, "1452" and
    // "1,451.61" do not.
    static const QRegularExpression grouped(QStringLiteral("^-?[0-9]{1,3}(,[0-9]{3})*$"));
    // Three or more decimals mark an unformatted number such as 1451.612903. The two decimals of a
    // typed amount pass here.
    static const QRegularExpression rawDouble(QStringLiteral("[0-9]\\.[0-9]{3,}"));
    // Rejects the currency written as a word, a symbol standing before its figure and "nan" as a
    // word of its own, all in upper or lower case.
    static const QRegularExpression otherForms(QStringLiteral("Birr|ETB\\s*[0-9]|Br\\s*[0-9]|\\bnan\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    for (const QString& t : texts) {
      SCOPED_TRACE(std::string(where) + ": " + t.toStdString());
      EXPECT_FALSE(t.contains(rawDouble));
      EXPECT_FALSE(t.contains(otherForms));
      // Checks every amount in the text and not just the first. A text without an amount passes,
      // so callers first wait until real figures are shown.
      for (auto it = beforeBr.globalMatch(t); it.hasNext();) EXPECT_TRUE(grouped.match(it.next().captured(1)).hasMatch());
    }
  }
  // Amount fields: at most two decimals.
  static void expectTypedForm(const QStringList& fields, const char* where) {
    // Captures the digits after the point: "1,451.61" gives "61", which is two and passes. A whole
    // number has no match and passes too.
    static const QRegularExpression decimals(QStringLiteral("[0-9]\\.([0-9]+)"));
    for (const QString& f : fields)
      for (auto it = decimals.globalMatch(f); it.hasNext();)
        EXPECT_LE(it.next().captured(1).size(), 2) << where << ": " << f.toStdString();
  }
  static QWidget* topRoute() { return ModalRoute::topmost(); }
};

// Walks one running application from screen to screen with the same odd rent. Each part waits for
// its figures, checks them and closes what it opened, because the next part looks up the topmost
// route or the current page.
TEST_F(MoneyForms, EveryScreenShowsTheDisplayFormAndEveryAmountFieldTheTypedForm) {
  oddRent();
  // Reminders: the due cards.
  ReminderPage* reminders = openRemindersTab();
  ASSERT_NE(reminders, nullptr);
  ASSERT_TRUE(app->waitFor([&] { return textsOf(reminders).contains("1,452 Br"); })) << "Sara's rent, rounded";
  expectDisplayForm(textsOf(reminders), "reminders");

  // The year's collection card, then its tax sheet.
  click(reminders->header()->chip(ReminderViewType::yearly));
  ASSERT_NE(reminders->summaryCard(), nullptr);
  // The total starts with "..." until its figure has arrived. A check before that would find no
  // amount and pass without testing anything.
  ASSERT_TRUE(app->waitFor([&] { return !reminders->summaryCard()->totalText()->text().startsWith("..."); }));
  expectDisplayForm(textsOf(reminders), "reminders, yearly");
  click(reminders->summaryCard()->taxButton());
  ASSERT_NE(topRoute(), nullptr);
  auto* tax = topRoute()->findChild<TaxCalculationScreen*>();
  ASSERT_NE(tax, nullptr);
  // The clock is moved by the screen's own delay and the events are drained before the sheet is
  // read.
  app->clock().advance(TaxCalculationScreen::kHandoverDelay);
  test::drainEvents();
  expectDisplayForm(textsOf(topRoute()), "tax sheet");
  expectTypedForm(fieldTextsOf(topRoute()), "tax sheet");
  // The tax sheet has to go first, or the search for the amount editor's field further down could
  // find one of its fields.
  test::WidgetFixture::closeRoutes();

  // The ledger of Sara's room: rows, stats and the amount editor of a paid row.
  app->push("/ledger", ExtraMap{{"propertyId", std::string("r2")}, {"propertyType", PropertyType::room}});
  // The row can exist before its amount is formatted, so the wait asks for a paid row whose
  // placeholder is gone.
  ASSERT_TRUE(app->waitFor([&] {
    PaymentRow* row = app->find<PaymentRow>();
    return row && row->isPaid() && row->amountText() != "...";
  }));
  PaymentRow* paid = app->find<PaymentRow>();
  EXPECT_EQ(paid->amountText(), "1,452") << "row amounts stand without a currency";
  ASSERT_TRUE(app->waitFor([&] { return textsOf(app->currentPage()).contains("1,452 Br"); })) << "the collected total";
  expectDisplayForm(textsOf(app->currentPage()), "ledger");
  // Starts the edit without waiting for it to end, since it stays open until the user answers and
  // the test has to read its field in the meantime.
  QCoro::connect(paid->editAmount(), qApp, [] {});
  ASSERT_TRUE(app->waitFor([] { return topRoute() && topRoute()->findChild<QLineEdit*>(); }));
  // The same payment that the row shows as "1,452" opens for editing with two decimals.
  EXPECT_EQ(topRoute()->findChild<QLineEdit*>()->text(), "1,451.61");
  test::WidgetFixture::closeRoutes();
  expectTypedForm(fieldTextsOf(app->currentPage()), "ledger");
  app->pop();
  ASSERT_TRUE(app->settle());

  // The lease tab: the rent field as typed, its texts in the display form, and an untouched save.
  app->push("/lease", ExtraMap{{"propertyId", std::string("r2")},
                               {"propertyType", PropertyType::room},
                               {"contract", ContractModel{}},
                               {"agreement", AgreementModel{}},
                               {"payment", PaymentModel{}}});
  ASSERT_TRUE(app->settle());
  auto* lease = app->page<LeaseTab>();
  ASSERT_NE(lease, nullptr);
  ASSERT_TRUE(app->waitFor([&] { return lease->hasExistingLease() && !lease->rentText().text().isEmpty(); }));
  EXPECT_EQ(lease->rentText().text(), "1,451.61");
  // The summary card's rent is added to the list explicitly, so it is checked together with the
  // texts found in the tab.
  expectDisplayForm(textsOf(lease) << lease->summaryCard()->rentText(), "lease tab");
  expectTypedForm(fieldTextsOf(lease), "lease tab");
  // The field holds "1,451.61", so a save that parsed it back would store 1451.61. The stored
  // 1451.612903 must survive exactly, which is why the comparison below allows no tolerance.
  click(lease->primaryButton());
  ASSERT_TRUE(app->waitFor([&] { return !lease->isSaving(); }));
  test::drainEvents();
  EXPECT_EQ(storedRent(), kOddRent) << "an untouched rent saves unchanged";
  app->pop();
  ASSERT_TRUE(app->settle());

  // The dashboard's money cards.
  NavigationService::instance().switchTab(app->currentPage(), int(HomeTab::dashboard));
  // The page, its totals and the first card's figure arrive one after the other, so the wait tests
  // them in that order and does not touch a null page.
  ASSERT_TRUE(app->waitFor([&] {
    auto* dashboard = app->find<DashboardPage>();
    return dashboard && dashboard->totals() && !dashboard->moneyCard(0)->valueText().startsWith("...");
  }));
  auto* dashboard = app->find<DashboardPage>();
  // Each of the four cards must end with the symbol, which also ensures that the form check below
  // has amounts to look at.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(dashboard->moneyCard(i)->valueText().endsWith(" Br")) << i;
  expectDisplayForm(textsOf(dashboard), "dashboard");
}

}  // namespace
