/*
 * Drives the property details screens inside the running application, signed in as a landlord
 * against a local backend. Each test seeds nodes through the same bloc the pages listen to, pushes
 * a route, works the page through its buttons and inputs, and then checks the bloc's list along
 * with what the page shows. Saves and loads finish on the event loop, so a result has to be
 * awaited with waitFor before it is read. The tests cover creating, editing, logs, owners, missing
 * ids, type choice and what happens when the list reloads under an open form.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/cards/InfoChip.h"
#include "core/ui/expansion/FlagNotifier.h"
#include "core/ui/expansion/TitledValueField.h"
#include "core/ui/fields/TextController.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/routes/ModalRoute.h"
#include "features/property/presentation/PropertyBloc.h"
#include "features/property/presentation/PropertyLogBloc.h"
#include "features/property/presentation/catalogue/BreadcrumbHolder.h"
#include "app/registry/ServiceRegistry.h"
#include "features/details/presentation/details/DetailsLowerTabs.h"
#include "features/details/presentation/details/OwnerForm.h"
#include "features/details/presentation/details/OwnersCard.h"
#include "features/details/presentation/details/PropertyDetailsPage.h"
#include "features/details/presentation/details/PropertySummaryView.h"
#include "features/details/presentation/logs/PropertyLogSection.h"
#include "features/details/presentation/logs/PropertyLogSheet.h"
#include "features/details/presentation/tabview/PropertyTabView.h"
#include "app/providers/AppProviders.h"
#include "features/property/presentation/catalogue/widgets/PropertyTypeOption.h"
#include "tests/support/AppHarness.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ShownToasts.h"
#include "tools/local_backend/LocalBackendHarness.h"

using namespace tenvora;

namespace {

class DetailsApp : public ::testing::Test {
 protected:
  test::AppHarness app;

  // The splash has to be passed before signing in, and each step is asserted so that a test does
  // not start from a half-ready application.
  void SetUp() override {
    ASSERT_TRUE(app.start());
    app.passSplash();
    ASSERT_TRUE(app.signInAsLandlord());
  }

  // The application's own bloc, so an event added here reaches the open pages as one from another
  // screen would.
  std::shared_ptr<PropertyBloc> bloc() { return app.providers().get<PropertyBloc>(); }

  // Creates a node through the bloc as another screen would, and answers its id.
  std::string seed(const std::string& name, const std::string& type, std::optional<std::string> parent = {}) {
    PropertyModel node;
    node.propertyName = name;
    node.propertyType = type;
    node.parentId = parent;
    std::optional<std::string> id;
    // Listens before the event is added, so the answer cannot be missed, and matches on the source
    // "seed", so a success caused by a page is not mistaken for this one. When nothing arrives in
    // time the expectation fails and the id is an empty string.
    auto sub = bloc()->listen([&](const PropertyState& s) {
      if (const auto* ok = std::get_if<PropertyOperationSuccess>(&s); ok && ok->source == "seed" && ok->createdProperty)
        id = ok->createdProperty->propertyId;
    });
    bloc()->add(CreateProperty{node, {}, std::string("seed")});
    EXPECT_TRUE(app.waitFor([&] { return id.has_value(); }));
    return id.value_or("");
  }

  PropertyTabView* open(ExtraMap extra) {
    // The extras decide the mode: a propertyId opens an existing node, a parentId with a type
    // starts a new one. Null when the page shown is not a tab view.
    app.push("/tabview", std::move(extra));
    app.settle();
    return app.page<PropertyTabView>();
  }

  // The details page is the first tab. A null view gives null, so the result of open() can be
  // passed on unchecked and asserted once.
  static PropertyDetailsPage* assetOf(PropertyTabView* view) {
    return view ? dynamic_cast<PropertyDetailsPage*>(view->pageAt(0)) : nullptr;
  }

  bool waitLoaded(PropertyDetailsPage* page) {
    // Both conditions are needed: the node must have been found and the form must have finished
    // filling, or typed text could be overwritten by the load.
    return app.waitFor([&] { return page->form().currentProperty.has_value() && !page->form().isLoading; });
  }

  // The node's details page, loaded, with its "Edit Details" form open; null when it does not get there.
  PropertyDetailsPage* openEditForm(const std::string& id, PropertyType type) {
    PropertyDetailsPage* page = assetOf(open(ExtraMap{{"propertyId", id}, {"propertyType", type}}));
    if (!page || !waitLoaded(page)) return nullptr;
    QTest::mouseClick(page->actionButton(), Qt::LeftButton);  // "editDetails" opens the form
    return page;
  }

  // Sheets and forms open as routes of their own, so their content is looked up in the topmost
  // one. Null while none is open, which lets waitFor poll it.
  template <class W>
  static W* topmostContent() {
    ModalRoute* route = ModalRoute::topmost();
    return route ? route->findChild<W*>() : nullptr;
  }

  std::optional<PropertyModel> stored(const std::string& id) {
    // Reads the bloc's list, not the backend. It also answers empty while the bloc is in a state
    // other than loaded, so tests poll it and check for a value before using it.
    if (const auto* loaded = std::get_if<PropertiesLoaded>(&bloc()->state()))
      for (const auto& p : loaded->properties)
        if (p.propertyId == id) return p;
    return std::nullopt;
  }
};

}  // namespace

TEST_F(DetailsApp, CreateABuildingUnderASiteAndLandOnItsTenantTab) {
  const std::string site = seed("Bole Site", "site");
  // A parent and a type without an id: the page creates, and the type is locked.
  PropertyTabView* view = open(ExtraMap{{"parentId", site}, {"propertyType", PropertyType::building}});
  ASSERT_NE(view, nullptr);
  PropertyDetailsPage* page = assetOf(view);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->form().isEditMode);
  EXPECT_TRUE(page->form().typeLocked);
  EXPECT_EQ(page->section(section::kType), nullptr);  // the type is fixed by the opener

  page->nameInput()->setText("Block A");
  // The backend hangs and fails: the save lands locally and waits in the queue, nothing waits on it.
  app.backend().delay("/rest/v1/", std::chrono::seconds(60));
  app.backend().failNext("/rest/v1/properties", local::FaultRule::Action::respond, 3, 503);
  QTest::mouseClick(page->actionButton(), Qt::LeftButton);
  // The move to the second tab is the sign that the save went through. It must come although the
  // backend holds its answer for a minute.
  ASSERT_TRUE(app.waitFor([&] { return view->currentTab() == 1; }));
  const std::string created = view->propertyId();
  EXPECT_FALSE(created.empty());
  EXPECT_EQ(view->propertyType(), PropertyType::building);
  EXPECT_EQ(view->parentId(), site);
  EXPECT_TRUE(page->form().isEditMode);  // the same page now edits the new unit
  // The new id may be known to the view before the reloaded list holds the node, so the list is
  // awaited separately.
  ASSERT_TRUE(app.waitFor([&] { return stored(created).has_value(); }));
  EXPECT_EQ(stored(created)->parentId, site);
  EXPECT_EQ(stored(created)->propertyName, "Block A");

  // A new floor under a building with a ground and a first floor is offered the next name; a typed name stays.
  seed("Ground Floor", "floor", created);
  seed("1st Floor", "floor", created);
  app.pop();
  app.settle();
  PropertyTabView* floorView = open(ExtraMap{{"parentId", created}, {"propertyType", PropertyType::floor}});
  PropertyDetailsPage* floorPage = assetOf(floorView);
  ASSERT_NE(floorPage, nullptr);
  // The suggestion arrives after the page is built, so a filled input is awaited before its text
  // is compared. The two floors seeded above make the next one the 2nd.
  ASSERT_TRUE(app.waitFor([&] { return !floorPage->nameInput()->text().isEmpty(); }));
  EXPECT_EQ(floorPage->nameInput()->text(), "2nd Floor");
}

TEST_F(DetailsApp, EditARoomAddAndResolveExpensesAndFollowAnAncestorChip) {
  const std::string site = seed("Bole Site", "site");
  const std::string building = seed("Block A", "building", site);
  const std::string floor = seed("Ground Floor", "floor", building);
  const std::string room = seed("G01", "room", floor);
  PropertyTabView* view = open(ExtraMap{{"propertyId", room}, {"propertyType", PropertyType::room}});
  PropertyDetailsPage* page = assetOf(view);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(waitLoaded(page));
  EXPECT_EQ(page->nameInput()->text(), "G01");
  // A room under a floor: no address and no type section; two lower tabs.
  EXPECT_EQ(page->section(section::kAddress), nullptr);
  ASSERT_NE(page->lowerTabs(), nullptr);
  // A room has no owners tab; a site, in the owners test below, has three tabs.
  EXPECT_EQ(page->lowerTabs()->pageCount(), 2);

  // Edit and save.
  QTest::mouseClick(page->actionButton(), Qt::LeftButton);  // "editDetails" opens the form
  EXPECT_TRUE(page->detailsExpansion()->value());
  page->nameInput()->setText("G01A");
  page->areaInput()->setText("12.5");
  // The same button now saves, because the form is open.
  QTest::mouseClick(page->actionButton(), Qt::LeftButton);
  ASSERT_TRUE(app.waitFor([&] { return stored(room) && stored(room)->propertyName == "G01A"; }));
  EXPECT_EQ(stored(room)->propertyArea, 12.5);
  EXPECT_EQ(stored(room)->parentId, floor);

  // Two preset expenses in one sheet, then one resolved.
  PropertyLogSection* expenses = page->lowerTabs()->logSection(0);
  ASSERT_NE(expenses, nullptr);
  // The section loads its logs by itself; the sheet is opened once that is done, so the count of
  // two below starts from a loaded list.
  ASSERT_TRUE(app.waitFor([&] { return std::holds_alternative<PropertyLogLoaded>(expenses->bloc()->state()); }));
  expenses->openSheet(std::nullopt);
  ASSERT_TRUE(app.waitFor([&] { return topmostContent<PropertyLogSheet>() != nullptr; }));
  PropertyLogSheet* sheet = topmostContent<PropertyLogSheet>();
  // Each chosen preset becomes a log of its own on save, without an amount, which is why one sheet
  // yields two logs.
  sheet->togglePreset("utilityElectricBill");
  sheet->togglePreset("utilityWaterBill");
  ASSERT_TRUE(sheet->save());
  auto logs = [&] {
    // An empty list stands for a bloc that is not loaded at the moment, so the waits simply keep
    // polling.
    const auto* l = std::get_if<PropertyLogLoaded>(&expenses->bloc()->state());
    return l ? l->logs : std::vector<PropertyLogEntity>{};
  };
  ASSERT_TRUE(app.waitFor([&] { return logs().size() == 2; }));
  for (const auto& log : logs()) {
    EXPECT_FALSE(log.amount);
    EXPECT_EQ(log.propertyId, room);
  }
  // A copy, because the list is a temporary and the toggle replaces the bloc's state.
  const PropertyLogEntity first = logs().front();
  expenses->onMenu(first, "toggle");
  ASSERT_TRUE(app.waitFor([&] {
    int resolved = 0;
    // Exactly one must be resolved: the toggle may not touch the other log.
    for (const auto& l : logs()) resolved += l.resolvedAt.has_value();
    return resolved == 1;
  }));

  // The building chip opens the catalogue at the building's level and closes the tab view.
  InfoChip* buildingChip = nullptr;
  // The chips are told apart by their text, so the building's name has to be unique within the
  // row.
  for (auto* chip : page->summary()->chipRow()->findChildren<InfoChip*>())
    if (chip->text() == "Block A") buildingChip = chip;
  ASSERT_NE(buildingChip, nullptr);
  QTest::mouseClick(buildingChip, Qt::LeftButton);
  ASSERT_TRUE(app.waitFor([&] { return app.path() != "/tabview"; }));
  app.settle();
  EXPECT_EQ(app.path(), "/home");
  const BreadcrumbState& trail = app.registry().get<BreadcrumbHolder>()->state();
  // The first entry stands before the site, so the site is at 1 and the building at 2. The route
  // is that of the level below the building, where its floors are listed.
  ASSERT_EQ(trail.trail.size(), 3u);
  EXPECT_EQ(trail.trail[1].label, "Bole Site");
  EXPECT_EQ(trail.trail[2].label, "Block A");
  EXPECT_EQ(trail.currentRoute, "/floors");
}

// A field the user has changed keeps its text through a reload, while the untouched ones take the
// new values. The name and the area stand for the two cases.
TEST_F(DetailsApp, AReloadWhileTheUserTypesKeepsTheTypedNameAndRefillsTheRest) {
  const std::string building = seed("Block A", "building", seed("Bole Site", "site"));
  PropertyDetailsPage* page = openEditForm(building, PropertyType::building);
  ASSERT_NE(page, nullptr);
  page->nameInput()->setText("Block A East");  // the user's edit, not saved yet

  // Another screen renames the building and gives its area; the list reload lands on this page.
  PropertyModel other = *stored(building);
  // Both fields change in the store, so the name field has a competing value that must not win.
  other.propertyName = "Block A (old sign)";
  other.propertyArea = 240;
  bloc()->add(UpdateProperty{other, {}, {}, std::string("seed")});
  ASSERT_TRUE(app.waitFor([&] { return stored(building) && stored(building)->propertyArea == 240.0; }));
  bloc()->add(FetchProperties{});
  // The area reaching its input proves that the reload has got to the form; without this wait the
  // name could be checked before anything had tried to replace it.
  ASSERT_TRUE(app.waitFor([&] { return page->areaInput()->text() == "240.0"; }));
  EXPECT_EQ(page->nameInput()->text(), "Block A East");

  QTest::mouseClick(page->actionButton(), Qt::LeftButton);  // save
  ASSERT_TRUE(app.waitFor([&] { return stored(building) && stored(building)->propertyName == "Block A East"; }));
  // The save writes the refilled area back along with the typed name, so the other screen's 240 is
  // not lost.
  EXPECT_EQ(stored(building)->propertyArea, 240.0);
}

TEST_F(DetailsApp, OwnersOfASiteAddAFailureIsReportedAndAMissingIdIsReadOnly) {
  const std::string site = seed("Bole Site", "site");
  PropertyTabView* view = open(ExtraMap{{"propertyId", site}, {"propertyType", PropertyType::site}});
  PropertyDetailsPage* page = assetOf(view);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(waitLoaded(page));
  ASSERT_EQ(page->lowerTabs()->pageCount(), 3);
  // The owners card is on the third tab, which is selected before the card is asked for.
  page->lowerTabs()->select(2);
  app.settle();
  OwnersCard* owners = page->lowerTabs()->ownersCard();
  ASSERT_NE(owners, nullptr);
  EXPECT_TRUE(owners->owners().empty());

  QTest::mouseClick(owners->addButton(), Qt::LeftButton);
  ASSERT_TRUE(app.waitFor([&] { return topmostContent<OwnerForm>() != nullptr; }));
  OwnerForm* form = topmostContent<OwnerForm>();
  EXPECT_FALSE(form->submit());  // a blank name is refused
  form->name()->setText("Almaz Kebede");
  form->percentage()->setText("40");
  ASSERT_TRUE(form->submit());
  // The card is asked for anew on each try instead of through `owners`, so the check holds even if
  // the tabs are rebuilt after the save.
  ASSERT_TRUE(app.waitFor([&] { return page->lowerTabs()->ownersCard()->owners().size() == 1; }));
  EXPECT_EQ(page->lowerTabs()->ownersCard()->owners().front().name, "Almaz Kebede");
  EXPECT_EQ(page->form().currentProperty->owners->size(), 1u);

  // The node goes away behind the page (another screen deletes it): the owner change fails, and the page
  // says so instead of dropping the answer.
  bool deleted = false;
  // Subscribed before the delete is added, so that its answer cannot slip by.
  auto sub = bloc()->listen([&](const PropertyState& s) {
    if (const auto* ok = std::get_if<PropertyOperationSuccess>(&s); ok && ok->operation == OperationType::delete_)
      deleted = true;
  });
  bloc()->add(DeleteProperty{site, std::string("seed")});
  ASSERT_TRUE(app.waitFor([&] { return deleted; }));
  // The catalogue answers the delete with its own toast a moment later, replacing whatever shows then.
  ASSERT_TRUE(app.waitFor([] { return activeToast() && activeToast()->kind() == ToastKind::success; }));
  dismissActiveToast();
  // It may still come after the owner failure: every toast shown is recorded.
  test::ShownToasts toasts;
  // The owner comes from the card, which still shows it although its node is gone from the list.
  page->deleteOwner(page->lowerTabs()->ownersCard()->owners().front());
  ASSERT_TRUE(app.waitFor([&] { return toasts.contains("Failed to remove owner from property", ToastKind::error); }));

  // An id the list does not hold: the placeholder, read-only.
  app.pop();
  app.settle();
  // The id was not seeded, so the load must end in the not-found state instead of waiting for a
  // node.
  PropertyTabView* missing = open(ExtraMap{{"propertyId", std::string("gone")}, {"propertyType", PropertyType::room}});
  PropertyDetailsPage* ghost = assetOf(missing);
  ASSERT_NE(ghost, nullptr);
  ASSERT_TRUE(app.waitFor([&] { return ghost->form().notFound; }));
  EXPECT_EQ(ghost->nameInput()->text(), translate("propertyNotFound"));
  EXPECT_FALSE(ghost->actionButton()->isVisible());
  EXPECT_EQ(ghost->lowerTabs(), nullptr);
  // Called directly because the button that would do it is hidden; the page itself has to refuse.
  ghost->savePropertyForm();  // nothing is written over the missing id
  app.settle();
  EXPECT_FALSE(stored("gone").has_value());

  // The same page stands alone on "/property-details".
  app.pop();
  app.settle();
  app.push("/property-details", ExtraMap{{"propertyId", std::string("gone")}, {"propertyType", PropertyType::room}});
  app.settle();
  auto* alone = app.page<PropertyDetailsPage>();
  ASSERT_NE(alone, nullptr);
  ASSERT_TRUE(app.waitFor([&] { return alone->form().notFound; }));
}

TEST_F(DetailsApp, AStartedCreationOpensTheTabViewFromTheHomeShell) {
  const std::string site = seed("Bole Site", "site");
  ASSERT_EQ(app.path(), "/home");
  // The event is all the test adds: the route changes because the home shell reacts to the bloc,
  // not because a page was pushed here.
  bloc()->add(StartPropertyCreation{site, PropertyType::building});
  ASSERT_TRUE(app.waitFor([&] { return app.path() == "/tabview"; }));
  app.settle();
  PropertyTabView* view = app.page<PropertyTabView>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->currentTab(), 0);
  PropertyDetailsPage* page = assetOf(view);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->form().isEditMode);
  // The parent and the type given with the event must arrive in the new form.
  EXPECT_EQ(page->form().parentId, site);
  EXPECT_EQ(page->form().selectedType, "building");
  // The back button leaves the view.
  ASSERT_TRUE(view->backButton()->isVisible());
  QTest::mouseClick(view->backButton(), Qt::LeftButton);
  ASSERT_TRUE(app.waitFor([&] { return app.path() == "/home"; }));
}

TEST_F(DetailsApp, ATypeTileTapChoosesTheTypeAndOnlyTheFormMarksIt) {
  // With neither an id nor a parent the type is a preselection and stays open to change.
  PropertyTabView* view = open(ExtraMap{{"propertyType", PropertyType::site}});
  PropertyDetailsPage* page = assetOf(view);
  ASSERT_NE(page, nullptr);
  ASSERT_FALSE(page->form().typeLocked);
  // The shown tile: the form is rebuilt on a choice, and the old tiles wait for deletion.
  const auto tile = [&](const char* type) -> PropertyTypeOption* {
    // Tiles are found by object name, and hidden ones are skipped. The answer may be null in the
    // middle of a rebuild, so the waits below check for that before reading the selection, and no
    // tile pointer is kept from one step to the next.
    for (auto* t : page->findChildren<PropertyTypeOption*>(QString("typeTile_") + type))
      if (t->isVisible()) return t;
    return nullptr;
  };
  ASSERT_TRUE(tile("building"));
  QTest::mouseClick(tile("building"), Qt::LeftButton);
  ASSERT_TRUE(app.waitFor([&] { return tile("building") && tile("building")->isSelected(); }));
  EXPECT_EQ(page->form().nodeType(), std::optional<std::string>("building"));
  // Exactly one type may be marked, so the other three are checked as well.
  for (const char* other : {"site", "floor", "room"}) EXPECT_FALSE(tile(other)->isSelected()) << other;
  // Tapping the chosen type again changes nothing.
  QTest::mouseClick(tile("building"), Qt::LeftButton);
  EXPECT_TRUE(tile("building")->isSelected());
  EXPECT_EQ(page->form().nodeType(), std::optional<std::string>("building"));
  // Another type moves the mark.
  QTest::mouseClick(tile("floor"), Qt::LeftButton);
  ASSERT_TRUE(app.waitFor([&] { return tile("floor") && tile("floor")->isSelected(); }));
  // The old mark must go when the new one appears.
  EXPECT_FALSE(tile("building")->isSelected());
}

// Return in an input of the open form saves as Save does; until then the summary above tells what is stored,
// not what is typed.
TEST_F(DetailsApp, ReturnInTheOpenFormSavesAndTheSummaryShowsOnlyWhatIsSaved) {
  const std::string building = seed("Block A", "building", seed("Bole Site", "site"));
  PropertyDetailsPage* page = openEditForm(building, PropertyType::building);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->detailsExpansion()->value());
  // One row per input: what is typed, how to read the field from the summary, how to recognise it
  // in the store, and how the summary writes it once saved.
  struct Case {
    QString section;
    TextController* input;
    QString typed;
    std::function<QString(const PropertySummaryView::Inputs&)> summary;
    std::function<bool(const PropertyModel&)> stored;
    QString shownOnceSaved;
  };
  // The rows run in order on the same page, so the form has to stay usable after the first save.
  // The typed 45 is stored as a number and comes back as "45.0", which is why the typed and the
  // shown text are separate columns.
  const Case cases[] = {
      {section::kArea, page->areaInput(), "45", [](const auto& in) { return in.areaText; },
       [](const PropertyModel& p) { return p.propertyArea == std::optional<double>(45); }, "45.0"},
      {section::kName, page->nameInput(), "Block B", [](const auto& in) { return in.nameText; },
       [](const PropertyModel& p) { return p.propertyName == "Block B"; }, "Block B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.section.toStdString());
    const QString before = c.summary(page->summary()->inputs());
    c.input->setText(c.typed);
    // Gives a summary that follows the typing the chance to change, so the comparison below would
    // catch it.
    test::drainEvents();
    EXPECT_EQ(c.summary(page->summary()->inputs()), before) << "typed, not saved";
    EXPECT_FALSE(c.stored(*stored(building)));
    ASSERT_NE(page->section(c.section), nullptr);
    QLineEdit* edit = page->section(c.section)->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    // The key goes to the real line edit inside the section, as a user's would, and not to the
    // text controller.
    edit->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(edit, Qt::Key_Return);
    // The store is awaited before the summary, so a failure tells a save that did not happen from
    // a summary that did not follow.
    ASSERT_TRUE(app.waitFor([&] { return stored(building) && c.stored(*stored(building)); }));
    ASSERT_TRUE(app.waitFor([&] { return c.summary(page->summary()->inputs()) == c.shownOnceSaved; }))
        << c.summary(page->summary()->inputs()).toStdString();
  }
}
