// Every screen in Amharic with the Ethiopian calendar and in English with the Gregorian, each switched
// through the settings while the screen is shown: no raw or missing key, no text of the other
// language or calendar, nothing cut.
#include <QRegularExpression>
#include <QScrollArea>

#include <limits>

#include "app/home/HomeShell.h"
#include "app/root/RootApp.h"
#include "app/providers/AppProviders.h"
#include "features/settings/presentation/SettingsBloc.h"
#include "features/settings/presentation/pages/SettingsPage.h"
#include "core/calendar/CalendarMode.h"
#include "core/l10n/LocaleController.h"
#include "core/l10n/Translate.h"
#include "core/ui/ledger/LedgerStatusViews.h"
#include "core/ui/cards/AppListTile.h"
#include "core/ui/widgets/SurfaceBox.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/text/TextView.h"
#include "core/ui/text/UiText.h"
#include "features/auth/domain/UserEntity.h"
#include "features/finance/domain/tax/TaxReportData.h"
#include "features/lease/domain/LeaseModels.h"
#include "features/property/presentation/catalogue/PropertyCreateForm.h"
#include "features/reminders/presentation/page/ReminderHeader.h"
#include "features/reports/data/FinancialReportPdf.h"
#include "features/reports/data/RentalLedgerPdf.h"
#include "features/reports/data/TaxReportPdf.h"
#include "features/reports/presentation/ReportServices.h"
#include "tests/app_l10n/TextFaults.h"
#include "tests/features/reminders_ui/ReminderAppFixture.h"
#include "tests/features/reports/ReportFixtures.h"
#include "tests/support/CutTexts.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RenderToPng.h"

namespace tenvora::test {
namespace {

// Names from the test data that may show up in either language. They are added to the allowed
// texts of every check, screen or document, so a new name in the seeded data needs an entry here.
const QStringList kSeededData = {"Sunrise", "Block A", "First", "R1", "R2", "R4", "Solo", "Abebe",
                                 "Sara",    "Meron",   "Kebede", "Tesfaye", "Test User", "Test", "User", "TU"};

// Looks at screens in both looks and keeps every fault found, so one run names them all.
class LookWalker {
 public:
  // The recorder is one global hook that holds this, so only one walker can listen at a time and
  // it must not be copied or moved.
  explicit LookWalker(AppHarness& app) : app_(app) {
    // Finished texts and user data pass through the lookup too; only a name shaped as a key is one.
    setMissedKeyRecorder([this](const QString& key) {
      // "searchAll" has the shape of a key, while "Sunrise" and "Block A" do not because of the
      // capital and the space. A single lowercase word such as "site" has it too, so a miss on one
      // is reported.
      static const QRegularExpression keyShape(QStringLiteral("^[a-z][A-Za-z0-9_]*$"));
      if (keyShape.match(key).hasMatch()) missed_ << key;
    });
  }
  // Without this the hook would go on writing into missed_ after the walker is gone.
  ~LookWalker() { setMissedKeyRecorder(nullptr); }

  // Amharic goes with the Ethiopian calendar, English with the Gregorian: the look a user switches to.
  void switchLook(AppLocale locale) {
    SettingsBloc& settings = *app_.providers().get<SettingsBloc>();
    const bool ethiopian = locale == AppLocale::am;
    const std::string code = locale == AppLocale::am ? "am" : "en";
    // Both events go out only when the setting differs. For the calendar this is essential: the
    // event flips the value, so sending it without need would turn on the wrong calendar.
    if (settings.state().settings.preferredLanguage != code) settings.add(ChangeLanguage{code});
    if (settings.state().settings.useEthiopianCalendar != ethiopian) settings.add(ToggleCalendarType{});
    // The settings take effect in steps, so the wait asks for the locale, the calendar and the end
    // of the text refresh together. Reading earlier could find texts of the old look and report
    // them as faults.
    EXPECT_TRUE(app_.waitFor([&] {
      return LocaleController::instance().locale() == locale && ethiopianCalendarEnabled() == ethiopian &&
             !uiTextsRefreshPending();
    }));
    settle();
  }
  void settle() {
    // Events are drained once more after the animations, because ending them can queue further
    // work such as a new layout.
    app_.settle();
    drainEvents();
    settleAnimations(&app_.root());
    drainEvents();
  }
  AppLocale look() const { return LocaleController::instance().locale(); }

  // The screen as it is, then after a switch to the other look (it stays in that look).
  void check(const QString& where, const std::function<QWidget*()>& root, AllowedTexts allowed = {}) {
    // The allowance is taken by value, so these additions last for one check and the caller can
    // use its own again.
    allowed.userData += kSeededData;
    allowed.userData << QString::fromStdString(app_.landlord().email);
    settle();
    checkNow(where, root(), allowed);
    // Since the look is not switched back, the next screen opens in the other one: the first page
    // is seen in Amharic then English, the second in English then Amharic. The root is asked for
    // again after the switch, as the widget may have been replaced.
    switchLook(look() == AppLocale::am ? AppLocale::en : AppLocale::am);
    checkNow(where + QStringLiteral(" after a switch"), root(), allowed);
  }

  // A document's lines as pdftotext reads them, in the look it was written in.
  void checkDocument(const QString& where, const Result<QByteArray>& pdf, const QStringList& userData) {
    const QString tag = QStringLiteral("%1 [%2]: ").arg(where, look() == AppLocale::am ? "am" : "en");
    // A document that could not be written becomes a fault like the others, so the remaining
    // documents are still checked.
    if (!pdf.ok()) {
      faults << tag + QStringLiteral("not written: ") + QString::fromStdString(pdf.failure().message);
      return;
    }
    // The ligatures a PDF font draws ("ﬁ") read back as the letters they join.
    const QString text = pdfText(pdf.value()).normalized(QString::NormalizationForm_KC);
    // No text would also mean no faulty text, so without this line an unreadable document would
    // pass.
    if (text.trimmed().isEmpty()) faults << tag + QStringLiteral("no text read (pdftotext missing?)");
    AllowedTexts allowed{.userData = userData + kSeededData};
    for (const QString& f : textFaults(text.split(u'\n'), look(), allowed)) faults << tag + f;
    // A key can be looked up many times for one screen or document, so it is named once. Clearing
    // the list afterwards keeps it from being reported again under the next tag.
    missed_.removeDuplicates();
    for (const QString& key : missed_) faults << tag + QStringLiteral("missed key: ") + key;
    missed_.clear();
  }

  QStringList faults;

 private:
  void checkNow(const QString& where, QWidget* root, const AllowedTexts& allowed) {
    const QString tag = QStringLiteral("%1 [%2]: ").arg(where, look() == AppLocale::am ? "am" : "en");
    // A root that is missing, for instance a sheet that closed during the switch, is noted as a
    // fault and the walk goes on.
    if (!root) {
      faults << tag + QStringLiteral("not shown");
      return;
    }
    for (const QString& f : textFaults(shownTexts(root), look(), allowed)) faults << tag + f;
    // Names from the data may be longer than their place, so a cut text that starts with one of
    // them is accepted. The match is on the beginning only: "Block A" also excuses a longer text
    // that begins with it.
    for (const QString& cut : cutTexts(root))
      if (std::none_of(allowed.userData.begin(), allowed.userData.end(),
                       [&](const QString& d) { return cut.startsWith(d); }))
        faults << tag + QStringLiteral("cut: ") + cut;
    missed_.removeDuplicates();
    for (const QString& key : missed_) faults << tag + QStringLiteral("missed key: ") + key;
    missed_.clear();
  }

  AppHarness& app_;
  QStringList missed_;
};

QWidget* topRoute() { return ModalRoute::topmost(); }

// A year's estimate with brackets, itemised costs and a named jurisdiction: every part of the tax PDF.
Json taxReport() {
  TaxReportData d;
  d.startDate = day(2025, 1, 1);
  d.endDate = day(2025, 12, 31);
  d.ownerType = OwnerType::individual;
  d.deductionMethod = DeductionMethod::itemized;
  // The figures agree with each other. Expenses are 8,000 + 1,500 = 9,500, which leaves 110,500
  // taxable. The tax is 110,500 x 0.15 - 7,200 = 9,375, and the net income is 120,000 - 9,500 -
  // 9,375 = 101,125. Change one and the others, with the formula text, have to follow.
  d.totalYearlyIncome = 120000;
  d.totalYearlyPropertyExpenses = 8000;
  d.additionalExpenses = {{"Insurance", 1500}};
  d.totalYearlyExpenses = 9500;
  d.expensesDeducted = true;
  d.taxableIncome = 110500;
  d.calculatedTax = 9375;
  d.netIncome = 101125;
  d.appliedFormula = "Tax = 110,500 x 15% - 7,200";
  // The last bracket has no upper limit, written as infinity, and the taxable 110,500 falls into
  // it.
  d.taxBrackets = {{0, 60000, 0.1, 0}, {60000, std::numeric_limits<double>::infinity(), 0.15, 7200}};
  d.isPiecewiseCalculation = true;
  d.taxCountryConfig.countryCode = "ET";
  d.taxCountryConfig.countryName = "Ethiopia";
  return d.toJson();
}

void closeRoutes() { WidgetFixture::closeRoutes(); }

// One fault per line, so comparing with an empty string prints the complete list when the test
// fails.
std::string faultList(const QStringList& faults) { return faults.join(QStringLiteral("\n")).toStdString(); }

TEST(L10nWalk, SignedOutPages) {
  AppHarness app({.windowSize = {1000, 800}});
  ASSERT_TRUE(app.start());
  app.passSplash();
  ASSERT_TRUE(app.settle());
  LookWalker walker(app);
  walker.switchLook(AppLocale::am);
  const AllowedTexts englishPage{.userData = {}, .englishPage = true};
  struct Route {
    const char* path;
    bool english;
  };
  for (const Route& r : std::initializer_list<Route>{{"/login", false},
                                                     {"/signup", false},
                                                     {"/forgot-password", false},
                                                     {"/accept-invite", false},
                                                     {"/reset-password", false},
                                                     {"/email-verification", false},
                                                     {"/create-password", true},
                                                     {"/privacy-policy", true},
                                                     {"/terms-service", true},
                                                     {"/blocked", true}}) {
    // The login page is the base that stays in place. The others are pushed on top of it and
    // popped after their check, except /blocked, which is left by going to /login.
    if (std::string(r.path) == "/login") app.go(r.path);
    else app.push(r.path);
    app.settle();
    walker.check(QString::fromUtf8(r.path), [&] { return app.currentPage(); }, r.english ? englishPage : AllowedTexts{});
    if (std::string(r.path) != "/login" && std::string(r.path) != "/blocked") app.pop();
    else if (std::string(r.path) == "/blocked") app.go("/login");
    app.settle();
  }
  // The locale controller is a single shared instance. Ten checks, each with one switch, end in
  // Amharic where they began, so without this line the tests that follow would start in Amharic.
  walker.switchLook(AppLocale::en);
  EXPECT_EQ(faultList(walker.faults), "");
}

// A ledger error in Amharic still shows what went wrong.
TEST(L10nCases, TheAmharicLedgerErrorViewShowsItsMessage) {
  // No application runs in this test, so the locale is switched on the controller directly and has
  // to be put back the same way at the end.
  runTask(LocaleController::instance().switchLocale(AppLocale::am));
  LedgerErrorView view(QStringLiteral("disk full"), [] {});
  EXPECT_TRUE(view.textView()->text().contains(QStringLiteral("disk full"))) << view.textView()->text().toStdString();
  // The message itself is English inside an Amharic sentence, so it is allowed as user data; the
  // rest of the sentence gets no such allowance.
  EXPECT_TRUE(textFaults(QStringList{view.textView()->text()}, AppLocale::am, AllowedTexts{.userData = {"disk full"}}).isEmpty());
  runTask(LocaleController::instance().switchLocale(AppLocale::en));
}

class L10nSignedInWalk : public ReminderApp {};

TEST_F(L10nSignedInWalk, HomeTabsSettingsSheetsAndPushedRoutes) {
  LookWalker walker(*app);
  walker.switchLook(AppLocale::am);
  ASSERT_NE(openRemindersTab(), nullptr);
  // The shell is looked up at each use, so no pointer to it is kept across a switch of language.
  auto shell = [&] { return app->find<HomeShell>(); };
  ASSERT_NE(shell(), nullptr);
  for (const int position : {0, 1, 3, 4}) {
    shell()->selectPage(position);
    walker.check(QStringLiteral("home tab %1").arg(position), [&] { return shell()->page(position); },
                 {.userData = {}, .englishPage = false, .elidableKeys = {"searchAll"}});
  }

  // The reminders in each view: the period header and the cards under it in one calendar.
  shell()->selectPage(3);
  for (const ReminderViewType view : {ReminderViewType::monthly, ReminderViewType::yearly, ReminderViewType::overdue,
                                      ReminderViewType::dueSoon, ReminderViewType::allDue}) {
    click(page()->header()->chip(view));
    walker.check(QStringLiteral("reminders view %1").arg(int(view)), [&] { return shell()->page(3); });
  }

  // On screen, as a user sees it: a hidden page lays nothing out, and its texts would be read at the
  // widths they had before the switch.
  shell()->selectPage(4);
  // This pointer is kept through the switches below, so the walk relies on the page staying alive
  // while language and calendar change.
  auto* settings = dynamic_cast<SettingsPage*>(shell()->page(4));
  ASSERT_NE(settings, nullptr);
  for (const auto category : {SettingsCategory::appPreferences, SettingsCategory::localizations,
                              SettingsCategory::accountSettings, SettingsCategory::support}) {
    settings->selectCategory(category);
    walker.check(QStringLiteral("settings %1").arg(int(category)), [&] { return shell()->page(4); });
  }
  // The loop above ended on the support category, and the two rows opened next are looked up under
  // the account settings.
  settings->selectCategory(SettingsCategory::accountSettings);
  walker.settle();
  for (const char* sheet : {"changeEmail", "changePassword"}) {
    auto* row = dynamic_cast<AppListTile*>(settings->row(QString::fromUtf8(sheet)));
    ASSERT_NE(row, nullptr) << sheet;
    // Goes up the parents to the nearest scroll area and brings the row into view before it is
    // clicked. The settle after it lets the scrolling finish.
    for (QWidget* p = row->parentWidget(); p; p = p->parentWidget())
      if (auto* area = qobject_cast<QScrollArea*>(p)) {
        area->ensureWidgetVisible(row);
        break;
      }
    walker.settle();
    click(row->surface());
    // The sheet need not be there when the click returns, so its route is waited for. It is closed
    // after the check so that the next wait cannot be met by the old sheet.
    ASSERT_TRUE(app->waitFor([] { return topRoute() != nullptr; })) << sheet;
    walker.check(QString::fromUtf8(sheet), topRoute);
    closeRoutes();
  }

  shell()->selectPage(1);
  walker.settle();
  shell()->openAddPropertySheet();
  AddPropertyChooser* chooser = nullptr;
  ASSERT_TRUE(app->waitFor([&] {
    chooser = topRoute() ? topRoute()->findChild<AddPropertyChooser*>() : nullptr;
    return chooser != nullptr;
  }));
  walker.check(QStringLiteral("add-property chooser"), topRoute);
  // The check has switched the language, which may have rebuilt the sheet, so the chooser is
  // searched for again and the earlier pointer is not used.
  chooser = topRoute() ? topRoute()->findChild<AddPropertyChooser*>() : nullptr;
  ASSERT_NE(chooser, nullptr);
  chooser->chooseBulk();
  // A topmost route alone proves nothing here, as the chooser was one already. The wait ends when
  // that route holds the form.
  ASSERT_TRUE(app->waitFor([] { return topRoute() && topRoute()->findChild<PropertyCreateForm*>(); }));
  walker.check(QStringLiteral("bulk form"), topRoute);
  closeRoutes();

  UserEntity member;
  member.userId = "member-1";
  member.role = UserRole::manager;
  const AllowedTexts englishPage{.userData = {}, .englishPage = true};
  struct Route {
    QString name;
    std::string path;
    RouteExtra extra;
    bool english = false;
  };
  // One room serves the ledger, the property details and the tab view. The lease route gets the
  // same id and type, with default-made contract, agreement and payment models.
  const ExtraMap room{{"propertyId", std::string("r2")}, {"propertyType", PropertyType::room}};
  std::vector<Route> routes = {
      {"/dashboard", "/dashboard", {}},
      {"/setting", "/setting", {}},
      {"/reminders", "/reminders", {}},
      {"/ledger", "/ledger", room},
      {"/property-details", "/property-details", room},
      {"/lease", "/lease",
       ExtraMap{{"propertyId", std::string("r2")},
                {"propertyType", PropertyType::room},
                {"contract", ContractModel{}},
                {"agreement", AgreementModel{}},
                {"payment", PaymentModel{}}}},
      {"/team-management", "/team-management", {}},
      {"/user-access", "/user-access", member},
      {"/edit-profile", "/edit-profile", {}, true},
      {"/help-support", "/help-support", {}, true},
      {"/privacy-policy", "/privacy-policy", {}, true},
      {"/terms-service", "/terms-service", {}, true},
  };
  for (int tab = 0; tab < 4; ++tab) {
    // Each tab gets its own copy of the room's values, so the tab number never ends up in room
    // itself.
    ExtraMap extra = room;
    extra["initialTab"] = tab;
    routes.push_back({QStringLiteral("/tabview tab %1").arg(tab), "/tabview", extra});
  }
  for (const Route& r : routes) {
    app->push(r.path, r.extra);
    ASSERT_TRUE(app->settle()) << r.path;
    walker.check(r.name, [&] { return app->currentPage(); }, r.english ? englishPage : AllowedTexts{});
    // Sheets or dialogs lying over the page go first, so that the pop removes the page and the
    // next route starts from the same base.
    closeRoutes();
    app->pop();
    ASSERT_TRUE(app->settle());
  }

  // The monthly, yearly, ledger and tax documents, written in each look.
  const ReportRecords records = sunriseLedger();
  const QStringList documentData = {"Tower B", "2nd Floor", "101", "Alem", "Bekele", "Plumbing", "Paint"};
  // A written document no longer changes with the settings, so it cannot be switched while shown
  // like a screen. Each one is built anew in both looks.
  for (const AppLocale locale : {AppLocale::am, AppLocale::en}) {
    walker.switchLook(locale);
    // Asked for after the switch, so that the money format is not carried over from the previous
    // look.
    const PdfMoney money = pdfMoneyForDocument();
    for (const ReportPeriodKind kind : {ReportPeriodKind::monthly, ReportPeriodKind::yearly})
      walker.checkDocument(kind == ReportPeriodKind::yearly ? QStringLiteral("yearly PDF") : QStringLiteral("monthly PDF"),
                           buildFinancialReportPdf(records, {kind, day(2025, 3, 15)}, money, app->clock()),
                           documentData);
    walker.checkDocument(QStringLiteral("ledger PDF"), buildRentalLedgerPdf(records, money, app->clock()), documentData);
    // The allowed texts repeat the expense name, the country and the formula from taxReport() and
    // have to be changed together with them.
    walker.checkDocument(QStringLiteral("tax PDF"), buildTaxReportPdf("ETB", day(2025, 6, 1), taxReport(), app->clock()),
                         {"Insurance", "Ethiopia", "Tax = 110,500 x 15% - 7,200"});
  }
  walker.switchLook(AppLocale::en);
  EXPECT_EQ(faultList(walker.faults), "");
}

}  // namespace
}  // namespace tenvora::test
