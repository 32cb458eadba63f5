/*
 * Draws the catalogue page and the forms, dialog and buttons around it to PNG files, in light and
 * dark and in two languages, inside the started application. The page is drawn empty first; a
 * building is then created through the bloc, opened two levels down and drawn again in each look.
 * A picture passes if it is not null, so what it shows has to be judged by eye. A second test
 * draws nothing and compares field positions before and after typing.
 */
#include <QTest>
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>

#include "app/home/HomeShell.h"
#include "app/providers/AppProviders.h"
#include "app/registry/ServiceRegistry.h"
#include "app/theme/AppTheme.h"
#include "core/foundation/EnumNames.h"
#include "core/l10n/LocaleController.h"
#include "core/l10n/Translate.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/navigation/NavigationService.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/property/presentation/PropertyBloc.h"
#include "features/property/presentation/catalogue/CatalogueAppBarActions.h"
#include "features/property/presentation/catalogue/PropertyListView.h"
#include "features/property/presentation/catalogue/LevelPager.h"
#include "features/property/presentation/catalogue/PropertyCataloguePage.h"
#include "features/property/presentation/catalogue/PropertyCreateForm.h"
#include "features/property/presentation/catalogue/widgets/PropertyTypeOption.h"
#include "tests/support/AppHarness.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RenderToPng.h"

using namespace tenvora;
using namespace std::chrono_literals;

namespace {

// Without a size the widget gets a width of 480 and the height its content asks for. The attribute
// has to be set before show(), which then lays the widget out without putting a window on the
// screen.
void render(QWidget* widget, const QString& name, QSize size = {}) {
  widget->setAttribute(Qt::WA_DontShowOnScreen);
  widget->show();
  if (size.isValid()) {
    widget->resize(size);
  } else {
    widget->resize(480, 400);
    if (widget->layout()) widget->layout()->activate();
    test::drainEvents();
    for (int pass = 0; pass < 2; ++pass) {  // wrapped texts settle their heights on the second pass
      // heightForWidth gives -1 for a widget whose height does not depend on its width; taking the
      // larger value then falls back on the size hint.
      widget->resize(480, std::max(widget->heightForWidth(480), widget->sizeHint().height()));
      if (widget->layout()) widget->layout()->activate();
      test::drainEvents();
    }
  }
  test::drainEvents();
  const QImage image = test::renderToPng(widget, name, pageBackgroundColor(), 1.0);
  EXPECT_FALSE(image.isNull()) << name.toStdString();
}

}  // namespace

TEST(CatalogueRenders, PageLevelsChooserFormDialogAndActions) {
  test::AppHarness::Options o;
  o.beforeStart = [](ServiceRegistry& r) {
    r.registerSingleton(std::make_shared<CatalogueTimings>(CatalogueTimings{0ms, 0ms, 300ms, 400ms}));
  };
  test::AppHarness app(o);
  ASSERT_TRUE(app.start());
  app.passSplash();
  ASSERT_TRUE(app.signInAsLandlord());
  NavigationService::instance().goToTab(1);
  auto page = [&] { return app.find<PropertyCataloguePage>(); };
  ASSERT_TRUE(app.waitFor([&] { return page() && page()->hasLoaded(); }));

  const auto suffixOf = [](bool light, AppLocale locale) {
    return QStringLiteral("-%1-%2").arg(light ? "light" : "dark",
                                        QString::fromLatin1(enumName(locale).data(), qsizetype(enumName(locale).size())));
  };
  const std::vector<std::pair<bool, AppLocale>> looks{
      {true, AppLocale::en}, {false, AppLocale::en}, {true, AppLocale::am}, {false, AppLocale::am}};
  for (const auto& [light, locale] : looks) {
    test::runTask(LocaleController::instance().switchLocale(locale));
    applyTheme(*qApp, light);
    test::drainEvents();
    test::settleAnimations(page());
    render(page(), "catalogue-empty-root" + suffixOf(light, locale), {480, 640});
  }

  test::runTask(LocaleController::instance().switchLocale(AppLocale::en));  // the crumbs keep the language they were made in
  // roomsPerFloor has four entries, matching three floors and one basement. The source is the tag
  // the listener tests use for states the catalogue handles.
  CreateBuildingHierarchy build{.siteName = "Sunrise Residences with a long name that runs on",
                                .buildingName = "Block A",
                                .floorCount = 3,
                                .basementCount = 1,
                                .roomsPerFloor = {2, 4, 3, 3},
                                .source = "main_catalogue"};
  app.providers().get<PropertyBloc>()->add(PropertyEvent{build});
  ASSERT_TRUE(app.waitFor([&] { return page()->levelPage(0) && !page()->levelPage(0)->nodes().empty(); }, 10000));
  // The next level has a page only some time after its parent is opened, so each open() is
  // followed by a wait; going straight on could meet a null page.
  ASSERT_TRUE(page()->levelPage(0)->open(build.siteName->c_str()));
  ASSERT_TRUE(app.waitFor([&] { return page()->levelPage(1) != nullptr; }));
  ASSERT_TRUE(page()->levelPage(1)->open("Block A"));
  ASSERT_TRUE(app.waitFor([&] { return page()->levelPage(2) != nullptr; }));
  // Each move of the levels ends at once; a move that follows the trail further starts after it.
  ASSERT_TRUE(app.waitFor([&] {
    test::settleAnimations(page());
    return !page()->isNavigating() && page()->currentLevel() == 2;
  }));
  dismissActiveToast();

  for (const auto& [light, locale] : looks) {
    test::runTask(LocaleController::instance().switchLocale(locale));
    applyTheme(*qApp, light);
    test::drainEvents();
    const QString suffix = suffixOf(light, locale);
    test::settleAnimations(page());
    render(page(), "catalogue-floors-level" + suffix, {480, 640});

    AddPropertyChooser chooser(std::nullopt, PropertyType::site, nullptr, {});
    render(&chooser, "catalogue-chooser" + suffix);

    PropertyCreateForm form(std::nullopt, PropertyType::site, nullptr, {});
    form.model().setFloors(3);
    form.model().setBasements(2);
    form.model().setEqual(false);
    form.model().setRowCount(0, 7);
    form.model().setRowCount(3, 72);  // above the row slider's range
    // The model was changed directly, so the form has to catch up before it is drawn.
    form.refresh();
    render(&form, "catalogue-bulk-form-custom" + suffix, {480, 900});

    ASSERT_TRUE(page()->appBarActions()->trigger("Fetch"));
    ASSERT_TRUE(app.waitFor([] { return ModalRoute::topmost() != nullptr; }));
    auto* dialog = ModalRoute::topmost()->findChild<AppDialog*>();
    ASSERT_NE(dialog, nullptr);
    render(dialog, "catalogue-fetch-dialog" + suffix);
    // A dialog left open would satisfy the wait for topmost() at once in the next look, and the
    // old one would be drawn again.
    closeTopRoute(dialog, QVariant(false));
    test::drainEvents();

    for (bool narrow : {true, false}) {
      CatalogueAppBarActions actions({.isBusy = false, .role = UserRole::landlord, .narrow = narrow});
      render(&actions, QString("catalogue-actions-%1").arg(narrow ? "narrow" : "wide") + suffix);
    }
    QWidget tiles;
    // The layout belongs to `tiles`, and so do the options added to it; they are deleted with it
    // at the end of each pass.
    auto* row = new QHBoxLayout(&tiles);
    for (const auto& [key, icon] : std::vector<std::pair<QString, UiIcon>>{
             {"site", icons::home()}, {"building", icons::building()}, {"floor", icons::building()}, {"room", icons::room()}})
      row->addWidget(new PropertyTypeOption({.icon = icon, .typeKey = key, .label = translate(key), .selected = key == "building"}));
    render(&tiles, "catalogue-type-tiles" + suffix, {640, 72});
  }
  // Locale and theme are shared by the whole process, and the last look drawn is dark and `am`;
  // later tests would inherit it.
  test::runTask(LocaleController::instance().switchLocale(AppLocale::en));
  applyTheme(*qApp, true);
}

namespace {

// Typing the names once added summary chips, a row at a time, and every field below jumped down.
TEST(BulkForm, TypingTheNamesMovesNoField) {
  test::AppHarness app;  // the theme and fonts of the running application
  ASSERT_TRUE(app.start());
  PropertyCreateForm form(std::nullopt, PropertyType::site, nullptr, {});
  form.setAttribute(Qt::WA_DontShowOnScreen);
  form.resize(480, 900);
  form.show();
  test::drainEvents();
  // Positions are taken relative to the form, so a shift of a container in between shows up too,
  // which pos() would miss.
  const auto placeOf = [&form](QWidget* w) { return w->mapTo(&form, QPoint(0, 0)); };
  const QPoint site = placeOf(form.siteNameField());
  const QPoint building = placeOf(form.buildingNameField());
  // Changed after the positions were taken, so the added basement must not move the name fields
  // either.
  form.model().setBasements(1);
  form.refresh();
  // Key events go in one character at a time, so whatever the form does on each keystroke runs as
  // it would for a user.
  QTest::keyClicks(form.siteNameField(), "Sunrise");
  QTest::keyClicks(form.buildingNameField(), "Block A");
  // Layout updates are posted as events; unless they are handled first, the old positions could be
  // read and a jump would go unnoticed.
  test::drainEvents();
  EXPECT_EQ(placeOf(form.siteNameField()), site);
  EXPECT_EQ(placeOf(form.buildingNameField()), building);
}

}  // namespace
