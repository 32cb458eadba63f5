/*
 * Walks the whole application, started through the harness, past sign-in and saves pictures of the
 * property details screens in two themes and two languages. A site, a building, a floor and a room
 * are first created through the application's own bloc, each id serving as the parent of the next.
 * The tab view is then opened in create mode, on the room and on the site, and each page is popped
 * before the next is pushed. Sheets and forms are reopened for every picture, while pages stay
 * open and follow the switches.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "app/providers/AppProviders.h"
#include "app/theme/AppTheme.h"
#include "core/foundation/EnumNames.h"
#include "core/l10n/LocaleController.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/property/presentation/PropertyBloc.h"
#include "features/property/presentation/PropertyLogBloc.h"
#include "features/details/presentation/details/DetailsLowerTabs.h"
#include "features/details/presentation/details/OwnerForm.h"
#include "features/details/presentation/details/PropertyDetailsPage.h"
#include "features/details/presentation/details/PropertySummaryView.h"
#include "features/details/presentation/logs/PropertyLogSection.h"
#include "features/details/presentation/logs/PropertyLogSheet.h"
#include "features/details/presentation/tabview/PropertyTabView.h"
#include "core/ui/sheets/AppBottomSheetFrame.h"
#include "tests/support/AppHarness.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RenderToPng.h"

using namespace tenvora;

namespace {

// One picture per theme and language of what `shown` returns: <name>-light-en.png and its siblings.
void renderEachWay(test::AppHarness& app, const QString& name, const std::function<QWidget*()>& shown) {
  // The widget is asked for again in each of the four passes, after the switch has settled, so one
  // that was replaced by the switch is not held across it.
  for (AppLocale locale : {AppLocale::en, AppLocale::am}) {
    test::runTask(LocaleController::instance().switchLocale(locale));
    for (bool light : {true, false}) {
      applyTheme(*qApp, light);
      app.settle();
      QWidget* widget = shown();
      ASSERT_NE(widget, nullptr) << name.toStdString();
      // For "owners" in the dark theme and Amharic this gives "owners-dark-am". The size goes
      // along with the pointer, so the conversion does not rely on a terminating null.
      const QString file = QStringLiteral("%1-%2-%3").arg(name, light ? "light" : "dark",
                                                          QString::fromUtf8(enumName(locale).data(),
                                                                            qsizetype(enumName(locale).size())));
      EXPECT_FALSE(test::renderToPng(widget, file, theme().surface).isNull());
    }
  }
  // Language and theme belong to the whole process, so they go back to English and light for
  // whatever runs next.
  test::runTask(LocaleController::instance().switchLocale(AppLocale::en));
  applyTheme(*qApp, true);
}

template <class W>
W* topmostContent() {
  // No open route and a route without a W both give null, which renderEachWay reports as a
  // failure.
  ModalRoute* route = ModalRoute::topmost();
  return route ? route->findChild<W*>() : nullptr;
}

}  // namespace

TEST(Renders, DetailsScreensThroughTheApplication) {
  test::AppHarness app({.windowSize = {900, 1400}});
  ASSERT_TRUE(app.start());
  app.passSplash();
  ASSERT_TRUE(app.signInAsLandlord());
  auto bloc = app.providers().get<PropertyBloc>();
  // Creates one property and waits for its id. ASSERT cannot be used in a lambda that returns a
  // value, so a timeout is recorded by EXPECT and an empty id is returned.
  auto seed = [&](const std::string& name, const std::string& type, std::optional<std::string> parent,
                  std::optional<std::vector<PropertyOwner>> owners = {}) {
    PropertyModel node;
    node.propertyName = name;
    node.propertyType = type;
    node.parentId = parent;
    node.owners = owners;
    if (type == "site") node.propertyAddress = "Bole Road 12, Addis Ababa";
    // The commas keep all three assignments under the one condition; split into statements without
    // braces, the last two would run for every type.
    if (type == "room") node.bedroomCount = 2, node.bathroomCount = 1, node.propertyArea = 42;
    std::optional<std::string> id;
    // Listening starts before the event is added, so its success cannot be missed. The "seed" tag
    // sent with the event tells this success from others.
    auto sub = bloc->listen([&](const PropertyState& s) {
      if (const auto* ok = std::get_if<PropertyOperationSuccess>(&s); ok && ok->source == "seed" && ok->createdProperty)
        id = ok->createdProperty->propertyId;
    });
    bloc->add(CreateProperty{node, {}, std::string("seed")});
    EXPECT_TRUE(app.waitFor([&] { return id.has_value(); }));
    return id.value_or("");
  };
  const std::string site = seed("Bole Site", "site", std::nullopt,
                                std::vector<PropertyOwner>{{"o1", "Almaz Kebede", "almaz@example.et", "+251911000000", 60, true},
                                                           {"o2", "Dawit Bekele", {}, {}, 40, false}});
  const std::string building = seed("Block A", "building", site);
  const std::string floor = seed("Ground Floor", "floor", building);
  const std::string room = seed("G01", "room", floor);

  // Create mode: a new floor under the building (the hint shows until a name is typed... the floor gets a
  // suggested name, so a new site shows the hint).
  app.push("/tabview", ExtraMap{{"propertyType", PropertyType::site}});
  app.settle();
  renderEachWay(app, "tabview-create", [&] { return app.currentPage(); });
  auto* createPage = dynamic_cast<PropertyDetailsPage*>(app.page<PropertyTabView>()->pageAt(0));
  ASSERT_NE(createPage, nullptr);
  renderEachWay(app, "summary-hint", [&] { return createPage->summary(); });
  app.pop();
  app.settle();

  // Edit mode of the room with two expenses, one resolved.
  app.push("/tabview", ExtraMap{{"propertyId", room}, {"propertyType", PropertyType::room}});
  app.settle();
  auto* page = dynamic_cast<PropertyDetailsPage*>(app.page<PropertyTabView>()->pageAt(0));
  ASSERT_NE(page, nullptr);
  // The page exists before its data does, and lowerTabs() is dereferenced next, so both are waited
  // for.
  ASSERT_TRUE(app.waitFor([&] { return page->form().currentProperty && page->lowerTabs(); }));
  PropertyLogSection* expenses = page->lowerTabs()->logSection(0);
  ASSERT_TRUE(app.waitFor([&] { return std::holds_alternative<PropertyLogLoaded>(expenses->bloc()->state()); }));
  for (auto [title, amount] : std::vector<std::pair<std::string, double>>{{"Water Bill", 350}, {"Roof leak repair", 4200.5}}) {
    PropertyLogModel log;
    log.logId = title;
    log.propertyId = room;
    log.logType = LogType::expense;
    log.title = title;
    log.amount = amount;
    log.createdAt = DateTime::utc(2026, 1, 10, 9, 0);
    expenses->bloc()->add(AddPropertyLog{log});
  }
  // get_if gives null in any state other than loaded, so the wait simply goes on through those.
  ASSERT_TRUE(app.waitFor([&] {
    const auto* l = std::get_if<PropertyLogLoaded>(&expenses->bloc()->state());
    return l && l->logs.size() == 2;
  }));
  // The wait above proved the state is loaded and holds two logs, so get and back() are valid
  // here.
  expenses->onMenu(std::get<PropertyLogLoaded>(expenses->bloc()->state()).logs.back(), "toggle");
  app.settle();
  renderEachWay(app, "tabview-edit", [&] { return app.currentPage(); });
  renderEachWay(app, "log-panel", [&] { return page->lowerTabs()->logSection(0); });

  // Sheets are made in the language they open in: one per picture.
  auto reopen = [&](const std::function<void()>& open) {
    // The first pass finds nothing to close; later ones close the sheet of the picture before, and
    // the closing settles before the next one opens.
    if (ModalRoute* route = ModalRoute::topmost()) route->closeWith({});
    app.settle();
    open();
    app.settle();
  };
  renderEachWay(app, "log-sheet", [&]() -> QWidget* {
    reopen([&] { expenses->openSheet(std::nullopt); });
    auto* sheet = topmostContent<PropertyLogSheet>();
    // Each pass has a new sheet, so a single toggle switches the preset on; on a reused sheet, the
    // second pass would switch it off again.
    if (sheet) sheet->togglePreset("utilityElectricBill");
    app.settle();
    return static_cast<QWidget*>(topmostContent<AppBottomSheetFrame>());  // the pinned title row with it
  });
  // The sheet of the last picture is still open and has to close before the page beneath it is
  // popped.
  ModalRoute::topmost()->closeWith({});
  app.settle();
  app.pop();
  app.settle();

  // The site's owners and the owner form.
  app.push("/tabview", ExtraMap{{"propertyId", site}, {"propertyType", PropertyType::site}});
  app.settle();
  auto* sitePage = dynamic_cast<PropertyDetailsPage*>(app.page<PropertyTabView>()->pageAt(0));
  ASSERT_TRUE(app.waitFor([&] { return sitePage->form().currentProperty && sitePage->lowerTabs(); }));
  // Tabs count from zero, and index 2 is the one pictured as "owners".
  sitePage->lowerTabs()->select(2);
  app.settle();
  renderEachWay(app, "owners", [&] { return sitePage->lowerTabs(); });
  renderEachWay(app, "owner-form", [&]() -> QWidget* {
    reopen([&] { sitePage->addOwnerFlow(); });
    return topmostContent<OwnerForm>();
  });
  ModalRoute::topmost()->closeWith({});
  app.settle();
}
