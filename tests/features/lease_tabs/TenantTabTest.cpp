/*
 * Drives the tenant tab through clicks and typed text in the running application and checks the
 * stored row, the messages and the tab's state. SetUp swaps the file dialog for a scripted picker
 * and stores one unit; open pushes the tab view on page 1 and loads the shared ledger, from which
 * the tab learns its tenant. A linked tenant is therefore stored before the tab opens. Writes
 * finish asynchronously, so the tests wait for a toast or a state before they read the store. Some
 * later tests build a tab outside the tab view or load another unit's ledger on purpose.
 */
#include <QLineEdit>
#include <QTemporaryDir>

#include "core/calendar/format/FileSize.h"
#include "core/l10n/Translate.h"
#include "core/platform/PickedFile.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/dropdown/AppDropdown.h"
#include "core/ui/expansion/TitledValueField.h"
#include "core/ui/fields/CraftedTextField.h"
#include "core/ui/messages/CraftedFlush.h"
#include "core/ui/text/TextView.h"
#include "features/lease/presentation/tenant/TenantMediaEditor.h"
#include "features/lease/presentation/tenant/TenantProfileCard.h"
#include "features/lease/presentation/tenant/TenantTab.h"
#include "features/details/presentation/tabview/PropertyTabView.h"
#include "tests/features/lease_tabs/LeaseTabsFixture.h"
#include "tests/support/BadPickedFiles.h"
#include "tests/support/CutTexts.h"

using namespace tenvora;

namespace {

class TenantTabApp : public test::LeaseTabsApp {
 protected:
  void SetUp() override {
    picker = std::make_shared<test::ScriptedImagePicker>();
    // The picker is registered before the application starts, so the tabs it builds later get this
    // one.
    startApp({}, [this](ServiceRegistry& registry) {
      registry.registerSingleton<ImageFilePicker>(picker);
    });
    storeProperty("unit-1", "Room 1");
  }

  // Opens the unit's tenant tab and loads the ledger the neighbouring tabs would load.
  TenantTab* open(const std::string& unit = "unit-1") {
    app->push("/tabview", ExtraMap{{"propertyId", unit}, {"propertyType", PropertyType::room}, {"initialTab", 1}});
    EXPECT_TRUE(app->settle());
    TenantTab* tab = app->find<TenantTab>();
    if (!tab) return nullptr;
    tabView = app->page<PropertyTabView>();
    ledger()->add(FetchLedgerEvent{unit});
    // Both loads must be over: the unit's tenant and the list of free tenants have separate flags.
    EXPECT_TRUE(app->waitFor([&] { return !tab->state().isLoading && !tab->state().tenantsLoading; }));
    test::drainEvents();
    return tab;
  }
  static void type(CraftedTextField* field, const QString& text) {
    ASSERT_NE(field, nullptr);
    // Typing replaces the selected text, so the old value does not stay in front of the new one.
    field->lineEdit()->selectAll();
    QTest::keyClicks(field->lineEdit(), text);
  }
  CraftedTextField* editorOf(TenantTab* tab, const std::string& key) {
    TitledValueField* row = tab->row(key);
    // Null when the row is not built or its editor is not a text field; type then fails the test.
    return row ? qobject_cast<CraftedTextField*>(row->editorView()) : nullptr;
  }
  void confirmDialog() {
    // The dialog comes up as a modal route, so it is waited for before its button is looked up.
    ASSERT_TRUE(app->waitFor([] { return ModalRoute::topmost() && ModalRoute::topmost()->findChild<AppDialog*>(); }));
    auto* dialog = ModalRoute::topmost()->findChild<AppDialog*>();
    test::click(dialog->confirmButton());
  }

  std::shared_ptr<test::ScriptedImagePicker> picker;
  PropertyTabView* tabView = nullptr;
};

TEST_F(TenantTabApp, AddingATenantStoresTheTrimmedNameAndMovesOnToTheLeaseTab) {
  TenantTab* tab = open();
  ASSERT_NE(tab, nullptr);
  EXPECT_FALSE(tab->state().hasTenant);
  EXPECT_TRUE(tab->editSectionOpen());
  EXPECT_EQ(tab->profileCard()->mode(), TenantProfileCard::Mode::noTenant);
  EXPECT_EQ(tab->selectorHint(), "No Available Tenant (Empty)");
  EXPECT_EQ(tab->mainButton()->labelView()->text(), "Add Tenant");

  // An empty first name: nothing is sent, the row opens with its message.
  const auto before = storedTenants().size();
  tab->pressMore();
  test::click(tab->mainButton());
  test::drainEvents();
  EXPECT_TRUE(tab->state().fieldOpen.at(TenantTab::kFirstName));
  EXPECT_EQ(tab->firstNameEditor()->errorText(), "Tenant first name is required");
  EXPECT_EQ(storedTenants().size(), before);

  type(tab->firstNameEditor(), "  Mary Ann ");
  type(editorOf(tab, TenantTab::kPhone), "0911-22 33 44");
  // The separators do not stay in the field: 0911-22 33 44 becomes 0911223344.
  EXPECT_EQ(tab->phone().text(), "0911223344");
  test::click(tab->mainButton());
  // Page 2 is the lease tab; the test does not switch to it, the creation does.
  ASSERT_TRUE(app->waitFor([&] { return tabView->currentTab() == 2; }));
  EXPECT_EQ(toastTitle(), "Tenant created successfully");
  ASSERT_TRUE(app->waitFor([&] { return tab->state().hasTenant; }));
  const auto created = storedTenant(*tab->state().currentTenant->tenantId);
  ASSERT_TRUE(created);
  EXPECT_EQ(created->tenantFirstName, "Mary Ann");
  // The last name was left empty and is stored as no value, not as an empty string.
  EXPECT_EQ(created->tenantLastName, std::nullopt);
  EXPECT_EQ(created->tenantPhone, "0911223344");
  EXPECT_EQ(created->propertyId, "unit-1");
  EXPECT_EQ(tab->profileCard()->mode(), TenantProfileCard::Mode::tenant);
  // Only the first lookup closes the section: the new tenant's details stay open to go on with.
  EXPECT_TRUE(tab->editSectionOpen());
  EXPECT_EQ(tab->mainButton()->labelView()->text(), "Save");
}

TEST_F(TenantTabApp, AssigningAFreeTenantLinksItAsStoredWithoutTheFormsValues) {
  storeTenant(tenantRecord("t-free", "Abebe"));
  TenantTab* tab = open();
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->selectorHint(), "Select Tenant");
  // The row is turned into the model the selector works with; a missing row would pass nullopt,
  // which clears the selection instead.
  tab->chooseTenant(storedTenant("t-free") ? std::optional(TenantModel::fromStoredRecord(*storedTenant("t-free")))
                                           : std::nullopt);
  test::drainEvents();
  EXPECT_EQ(tab->firstName().text(), "Abebe");
  EXPECT_EQ(tab->mainButton()->labelView()->text(), "Assign Tenant");
  // This edit must not reach the store: assigning writes only the link, so the name is still Abebe
  // at the end.
  type(tab->firstNameEditor(), "Changed");
  test::click(tab->mainButton());
  // The link is stored before its backend write answers; the message waits for that answer.
  ASSERT_TRUE(app->waitFor([&] { return toastTitle() == "Tenant assigned successfully"; }));
  ASSERT_TRUE(app->waitFor([&] { return tab->state().hasTenant; }));
  test::drainEvents();
  // Unlike adding a tenant, assigning one leaves the user on the tenant tab.
  EXPECT_EQ(tabView->currentTab(), 1);
  const auto linked = storedTenant("t-free");
  ASSERT_TRUE(linked);
  EXPECT_EQ(linked->propertyId, "unit-1");
  EXPECT_EQ(linked->tenantFirstName, "Abebe");
}

TEST_F(TenantTabApp, LinkedTenantIsListedFirstAndClearingTheSelectionUnassignsOnSave) {
  storeTenant(tenantRecord("t-free", "Abebe"));
  storeTenant(tenantRecord("t-home", "Sara", "unit-1"));
  TenantTab* tab = open();
  ASSERT_NE(tab, nullptr);
  ASSERT_TRUE(tab->state().hasTenant);
  // The first lookup found a tenant, so the section is closed; the button then reads Edit Details,
  // and its first click only opens the section.
  EXPECT_FALSE(tab->editSectionOpen());
  ASSERT_FALSE(tab->state().availableTenants.empty());
  EXPECT_EQ(tab->state().availableTenants.front().tenantId, "t-home");
  EXPECT_EQ(tab->mainButton()->labelView()->text(), "Edit Details");

  test::click(tab->mainButton());
  test::drainEvents();
  EXPECT_TRUE(tab->editSectionOpen());
  EXPECT_EQ(tab->mainButton()->labelView()->text(), "Save");
  tab->chooseTenant(std::nullopt);
  test::drainEvents();
  EXPECT_EQ(tab->selectorHint(), "Press save to Unassign");
  test::click(tab->mainButton());
  // The save's own ledger reload can show the unlink before the backend write answers and the message shows.
  ASSERT_TRUE(app->waitFor([&] { return toastTitle() == "Tenant unassigned successfully"; }));
  ASSERT_TRUE(app->waitFor([&] { return !tab->state().hasTenant; }));
  // The tenant itself stays in the store; only its propertyId is gone.
  EXPECT_EQ(storedTenant("t-home")->propertyId, std::nullopt);
}

TEST_F(TenantTabApp, SavingTheSameTenantUpdatesItAndReloadsTheLedger) {
  storeTenant(tenantRecord("t-home", "Sara", "unit-1"));
  TenantTab* tab = open();
  ASSERT_NE(tab, nullptr);
  tab->pressExpand();
  EXPECT_EQ(tab->mainButton()->labelView()->text(), "Save");
  // The spaces around the name are typed on purpose and must be trimmed before the write.
  type(editorOf(tab, TenantTab::kLastName), " Bekele ");
  test::click(tab->mainButton());
  ASSERT_TRUE(app->waitFor([&] { return toastTitle() == "Tenant updated successfully"; }));
  // The toast alone does not show that the ledger was reloaded; the new last name in currentTenant
  // does.
  ASSERT_TRUE(app->waitFor([&] {
    return ledgerLoadedFor("unit-1") && tab->state().currentTenant &&
           tab->state().currentTenant->tenantLastName == std::optional<std::string>("Bekele");
  }));
  EXPECT_EQ(storedTenant("t-home")->tenantLastName, "Bekele");
  EXPECT_EQ(tab->profileCard()->mode(), TenantProfileCard::Mode::tenant);
}

// Only the phone counts as edited here, so the reload may refill the first name but must leave the
// typed number.
TEST_F(TenantTabApp, AReloadWhileTheUserTypesKeepsTheTypedFieldsAndRefillsTheOthers) {
  storeTenant(tenantRecord("t-home", "Sara", "unit-1"));
  TenantTab* tab = open();
  ASSERT_NE(tab, nullptr);
  tab->pressExpand();
  type(editorOf(tab, TenantTab::kPhone), "0911000000");

  // Another writer changed the tenant; its reload lands before the user saves.
  Tenant newer = tenantRecord("t-home", "Sarah", "unit-1");
  newer.tenantPhone = "0922000000";
  // The id is the same, so this replaces the stored row: the name becomes Sarah and the phone
  // 0922000000 without the tab taking part.
  storeTenant(newer);
  // Clears any earlier flash, so the one found below comes from this reload.
  CraftedFlush::dismiss();
  ledger()->add(FetchLedgerEvent{"unit-1"});
  ASSERT_TRUE(app->waitFor([&] { return tab->firstName().text() == "Sarah"; }));
  EXPECT_EQ(tab->phone().text(), "0911000000");
  ASSERT_NE(CraftedFlush::current(), nullptr);
  EXPECT_EQ(CraftedFlush::current()->title(), translate("newerDataArrived"));

  test::click(tab->mainButton());  // Save
  ASSERT_TRUE(app->waitFor([&] { return storedTenant("t-home")->tenantPhone == std::optional<std::string>("0911000000"); }));
  // The save joins both sides: the typed phone and the newer first name.
  EXPECT_EQ(storedTenant("t-home")->tenantFirstName, "Sarah");
  // After the save no field counts as edited, so a later reload has no typed text left to keep.
  ASSERT_TRUE(app->waitFor([&] { return !tab->editedFields().any(); }));
}

TEST_F(TenantTabApp, PicturesArePickedCancelledAndDeletedBeforeTheSave) {
  Tenant home = tenantRecord("t-home", "Sara", "unit-1");
  home.tenantPictureUrl = pictureFile("sara.png").toStdString();
  // This file is never created; the PDF preview follows from the name, and the ending in capitals
  // must count too.
  home.tenantIdUrl = (picturesFolder() + "/sara-id.PDF").toStdString();
  storeTenant(home);
  TenantTab* tab = open();
  ASSERT_NE(tab, nullptr);
  tab->pressMore();
  ASSERT_NE(tab->pictureEditor(), nullptr);
  EXPECT_EQ(tab->pictureEditor()->preview(), TenantMediaEditor::Preview::stored);
  EXPECT_EQ(tab->idEditor()->preview(), TenantMediaEditor::Preview::storedPdf);
  EXPECT_EQ(tab->row(TenantTab::kPicture)->shownValue(), "Uploaded");

  // Dismissed dialog and a file that is no picture: nothing changes.
  picker->next.reset();
  test::click(tab->pictureEditor()->pickButton());
  picker->next = textFile("notes.txt");
  test::click(tab->pictureEditor()->pickButton());
  // The picker was asked both times, so the unchanged state comes from the tab's handling and not
  // from a click that missed.
  EXPECT_EQ(picker->asked, 2);
  ASSERT_TRUE(app->waitFor([&] { return toastTitle() == "The chosen file is not an image that can be read"; }));
  EXPECT_FALSE(tab->state().pickedPictureBytes);

  picker->next = pictureFile("new.png", Qt::red);
  test::click(tab->pictureEditor()->pickButton());
  // The chosen file need not be read by the time the click returns, so its bytes are waited for.
  ASSERT_TRUE(app->waitFor([&] { return tab->state().pickedPictureBytes.has_value(); }));
  EXPECT_EQ(tab->row(TenantTab::kPicture)->shownValue(), "Selected");
  EXPECT_EQ(tab->pictureEditor()->secondButton()->labelView()->text(), "Cancel");
  test::click(tab->pictureEditor()->secondButton());
  EXPECT_FALSE(tab->state().pickedPictureBytes);
  EXPECT_EQ(tab->row(TenantTab::kPicture)->shownValue(), "Uploaded");

  // Deleting the stored picture, then picking one, drops the deletion.
  EXPECT_EQ(tab->pictureEditor()->secondButton()->labelView()->text(), "Delete");
  test::click(tab->pictureEditor()->secondButton());
  // The removal is held in the state under the stored value's own path until the save or a new
  // pick.
  EXPECT_EQ(tab->state().removedPictureUrl, home.tenantPictureUrl);
  EXPECT_EQ(tab->row(TenantTab::kPicture)->shownValue(), "Not Set");
  // The picker's next still names new.png from the earlier pick, so the same file is chosen again.
  test::click(tab->pictureEditor()->pickButton());
  ASSERT_TRUE(app->waitFor([&] { return tab->state().pickedPictureBytes.has_value(); }));
  EXPECT_FALSE(tab->state().removedPictureUrl);

  // The document is deleted; the picture goes out as new bytes.
  test::click(tab->idEditor()->secondButton());
  EXPECT_TRUE(tab->state().removedIdUrl);
  test::click(tab->mainButton());
  ASSERT_TRUE(app->waitFor([&] { return toastTitle() == "Tenant updated successfully"; }, 15000));
  const auto saved = storedTenant("t-home");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->tenantIdUrl, std::nullopt);
  ASSERT_TRUE(saved->tenantPictureUrl);
  EXPECT_NE(*saved->tenantPictureUrl, *home.tenantPictureUrl);
}

// What a user may pick that is no picture is refused with its message, before a byte is read where its kind or size
// tells; the window answers meanwhile, and the tenant's picture stays as it was.
TEST_F(TenantTabApp, APickedFileThatIsNoPictureIsRefusedWithoutHoldingTheWindow) {
  QTemporaryDir dir;
  const auto files = test::badPickedFiles(dir);
  ASSERT_FALSE(files.empty());
  TenantTab* tab = open();
  ASSERT_NE(tab, nullptr);
  tab->pressMore();
  ASSERT_NE(tab->pictureEditor(), nullptr);
  // The expected text is built from kMaxPickedImageBytes, so it follows the limit when that
  // changes.
  const QString tooLarge = translate("pickedFileTooLarge", {}, {{"size", formatFileSize(kMaxPickedImageBytes)}});
  for (const auto& file : files) {
    SCOPED_TRACE(file.what);
    // The last file's toast must be gone, or the wait below would end at once on the old message.
    dismissActiveToast();
    picker->next = file.path;
    test::click(tab->pictureEditor()->pickButton());
    // The test handles no events between the click and this check, so the toast must come from
    // inside the click itself.
    if (file.atOnce) {
      EXPECT_NE(activeToast(), nullptr) << "answered before any event is handled";
    }
    ASSERT_TRUE(app->waitFor([&] { return activeToast() != nullptr; }));
    // Only a file that is too large has its own message; every other refusal reads as an image
    // that could not be read.
    EXPECT_EQ(toastTitle(), file.refusal == PickRefusal::tooLarge ? tooLarge : translate("imageCouldNotBeRead"));
    EXPECT_FALSE(tab->state().pickedPictureBytes);
  }
}

TEST_F(TenantTabApp, RemovingAfterTheConfirmationDeletesTheTenant) {
  storeTenant(tenantRecord("t-home", "Sara", "unit-1"));
  TenantTab* tab = open();
  ASSERT_NE(tab, nullptr);
  ASSERT_NE(tab->removeButton(), nullptr);
  test::click(tab->removeButton());
  confirmDialog();
  // The row must be gone from the store, not merely unlinked from the unit as when a selection is
  // cleared.
  ASSERT_TRUE(app->waitFor([&] { return !storedTenant("t-home").has_value(); }));
  ASSERT_TRUE(app->waitFor([&] { return toastTitle() == "Tenant removed successfully"; }));
  ASSERT_TRUE(app->waitFor([&] { return !tab->state().hasTenant; }));
  // Without a tenant there is nothing to remove, so the button is not there.
  EXPECT_EQ(tab->removeButton(), nullptr);
}

TEST_F(TenantTabApp, HeaderButtonsOpenAndCloseTheGroups) {
  storeTenant(tenantRecord("t-home", "Sara", "unit-1"));
  TenantTab* tab = open();
  ASSERT_NE(tab, nullptr);
  // This lambda hides the fixture's open for the rest of the test; at throws if a key is missing,
  // so an unknown field cannot pass for a closed one.
  const auto open = [&](const std::string& key) { return tab->state().fieldOpen.at(key); };
  test::click(tab->expandButton());  // collapse all, then expand
  EXPECT_TRUE(tab->state().allExpanded);
  EXPECT_TRUE(tab->editSectionOpen());
  EXPECT_EQ(tab->expandButton()->labelView()->text(), "Collapse");
  // Expanding opens the first group only; the picture row belongs to the further group and is not
  // built until More is pressed.
  EXPECT_EQ(tab->row(TenantTab::kPicture), nullptr);

  test::click(tab->moreButton());
  EXPECT_TRUE(tab->state().showMore);
  for (const auto& key : {TenantTab::kBusinessName, TenantTab::kPicture, TenantTab::kId}) EXPECT_TRUE(open(key));
  EXPECT_NE(tab->row(TenantTab::kPicture), nullptr);
  EXPECT_EQ(tab->moreButton()->labelView()->text(), "Less");

  test::click(tab->expandButton());
  EXPECT_FALSE(tab->state().allExpanded);
  EXPECT_FALSE(tab->state().showMore);
  EXPECT_FALSE(tab->editSectionOpen());
  // Collapse closes the further group along with the first, so all six fields must be shut.
  for (const auto& key : {TenantTab::kFirstName, TenantTab::kLastName, TenantTab::kPhone, TenantTab::kBusinessName,
                          TenantTab::kPicture, TenantTab::kId})
    EXPECT_FALSE(open(key)) << key;
  EXPECT_EQ(tab->moreButton()->labelView()->text(), "More");

  // "more" while collapsed expands the first group too.
  test::click(tab->moreButton());
  EXPECT_TRUE(tab->state().allExpanded);
  EXPECT_TRUE(open(TenantTab::kFirstName));
  EXPECT_TRUE(open(TenantTab::kId));

  // The profile card's tap toggles the edit section.
  test::click(tab->profileCard());
  test::drainEvents();
  // The section was open before, so the first tap closes it and the second opens it again.
  EXPECT_FALSE(tab->editSectionOpen());
  test::click(tab->profileCard());
  test::drainEvents();
  EXPECT_TRUE(tab->editSectionOpen());
}

TEST_F(TenantTabApp, WithoutAPropertyTheCardIsDimmedAndTakesNoInput) {
  // An empty id stands for no property; the card is there but disabled.
  TenantTab* tab = open("");
  ASSERT_NE(tab, nullptr);
  ASSERT_NE(tab->detailsCard(), nullptr);
  EXPECT_FALSE(tab->detailsCard()->isEnabled());
  EXPECT_EQ(tab->profileCard()->mode(), TenantProfileCard::Mode::noProperty);
}

}  // namespace

#include "tests/features/lease_tabs/RenderSupport.h"

namespace {

// The card's chips once cut the phone number ("09112233…") with room to spare.
TEST_F(TenantTabApp, TheTenantCardCutsNoneOfItsTextsInAWideWindow) {
  Tenant home = tenantRecord("t-home", "Sara", "unit-1");
  home.tenantLastName = "Bekele";
  home.tenantPhone = "0911223344";
  home.businessName = "Sara Bekele Trading";
  storeTenant(home);
  // Set before the tab opens, so that the card is first laid out at the wide size.
  app->resize({1280, 800});
  TenantTab* tab = open();
  ASSERT_NE(tab, nullptr);
  auto* card = tab->findChild<TenantProfileCard*>();
  ASSERT_NE(card, nullptr);
  ASSERT_EQ(card->mode(), TenantProfileCard::Mode::tenant);
  const QStringList cut = test::cutTexts(card);
  EXPECT_TRUE(cut.isEmpty()) << cut.join(" | ").toStdString();
}

TEST_F(TenantTabApp, RendersWithoutPropertyWithoutTenantAndWithTenant) {
  // The tenant sits on unit-2, which leaves unit-1 as the unit without one.
  Tenant home = tenantRecord("t-home", "Sara", "unit-2");
  home.tenantLastName = "Bekele";
  home.tenantPhone = "0911223344";
  storeTenant(home);
  storeProperty("unit-2", "Room 2");
  struct Shot {
    const char* unit;
    const char* name;
  };
  for (const Shot shot : {Shot{"", "tenant-tab-no-property"}, Shot{"unit-1", "tenant-tab-no-tenant"},
                          Shot{"unit-2", "tenant-tab-with-tenant"}}) {
    // Drawn outside the window, which follows the settings' language on its own.
    TenantTab tab(shot.unit, PropertyType::room, {},
                  {.leaseBloc = app->registry().get<LeaseBloc>(), .ledgerBloc = ledger(), .picker = picker, .showInterstitial = {}});
    // The three tabs share one ledger, so each pass loads it anew for its own unit.
    ledger()->add(FetchLedgerEvent{std::string(shot.unit)});
    ASSERT_TRUE(app->waitFor([&] { return !tab.state().isLoading && !tab.state().tenantsLoading; }));
    // Opens the further group in this one shot, so the picture and ID rows are drawn too.
    if (std::string(shot.unit) == "unit-2") tab.pressMore();
    // Each of the 3 shots is drawn in 4 looks, giving 12 pictures such as
    // tenant-tab-no-tenant-dark-am.
    test::forEachLook([&](const QString& suffix) {
      test::drainEvents();
      tab.resize(640, 1100);
      test::renderToPng(&tab, QString::fromLatin1(shot.name) + suffix, theme().surface, 1.0);
    });
  }
}

}  // namespace

#include "features/lease/data/LeaseRepositoryImpl.h"

namespace {

TEST_F(TenantTabApp, ALedgerErrorShowsThePanelWhoseRetryFetchesAgain) {
  // A ledger over a repository without a signed-in user fails every load.
  LeaseRepositoryDeps repoDeps;
  repoDeps.remote = app->registry().get<LeaseRemoteDataSource>("remote");
  repoDeps.session = std::make_shared<UserSession>();
  repoDeps.data = data;
  auto failing = std::make_shared<LedgerBloc>(std::make_shared<LeaseRepositoryImpl>(repoDeps));
  // The lease bloc is the application's own; only the ledger is replaced by the failing one.
  TenantTab tab("unit-1", PropertyType::room, {},
                {.leaseBloc = app->registry().get<LeaseBloc>(), .ledgerBloc = failing, .picker = picker,
                 .showInterstitial = {}});
  tab.resize(600, 800);
  tab.show();
  failing->add(FetchLedgerEvent{std::string("unit-1")});
  ASSERT_TRUE(app->waitFor([&] { return tab.retryButton() != nullptr; }));
  // The error panel stands in place of the details card.
  EXPECT_EQ(tab.detailsCard(), nullptr);
  int loads = 0;
  // Listening starts after the first failure, so the count takes in only loads from the retry on.
  // The bool adds 1 for a loading state and 0 for the others.
  Subscription watch = failing->listen([&](const LedgerState& s) { loads += std::holds_alternative<LedgerLoading>(s); });
  test::click(tab.retryButton());
  ASSERT_TRUE(app->waitFor([&] { return loads >= 1; }));
}

TEST_F(TenantTabApp, TenantOrLeaseChangesElsewhereReloadTheFreeTenants) {
  TenantTab* tab = open();
  ASSERT_NE(tab, nullptr);
  EXPECT_TRUE(tab->state().availableTenants.empty());
  // Another screen adds a free tenant and says so.
  storeTenant(tenantRecord("t-new", "Hana"));
  // A property change must not reload the list: the tenant is already stored, yet the list stays
  // empty until a tenant change is announced.
  DataChangeNotifier::instance().notify(DataType::property);
  test::drainEvents();
  EXPECT_TRUE(tab->state().availableTenants.empty());
  DataChangeNotifier::instance().notify(DataType::tenant);
  ASSERT_TRUE(app->waitFor([&] { return !tab->state().availableTenants.empty(); }));
  EXPECT_EQ(tab->state().availableTenants.front().tenantFirstName, "Hana");
}

}  // namespace

namespace {

// The tab view builds the tenant tab alone: another unit's ledger must neither read as "no tenant" nor be waited on.
TEST_F(TenantTabApp, AnotherUnitsLedgerIsNotTheLookupAndTheTabLoadsItsOwn) {
  storeProperty("unit-2", "Room 2");
  storeTenant(tenantRecord("t-sara", "Sara", "unit-1"));
  storeTenant(tenantRecord("t-kebede", "Kebede", "unit-2"));
  // The ledger bloc is shared, so it holds unit-2 when the tab for unit-1 opens.
  ledger()->add(FetchLedgerEvent{std::string("unit-2")});
  ASSERT_TRUE(app->waitFor([&] { return ledgerLoadedFor("unit-2"); }));

  // Pushed by hand, because open would fetch unit-1's ledger itself and hide whether the tab does.
  app->push("/tabview", ExtraMap{{"propertyId", std::string("unit-1")}, {"propertyType", PropertyType::room}, {"initialTab", 1}});
  ASSERT_TRUE(app->settle());
  TenantTab* tab = app->find<TenantTab>();
  ASSERT_NE(tab, nullptr);
  ASSERT_TRUE(app->waitFor([&] { return !tab->state().isLoading; }));
  // The test has not asked for unit-1, so this load is the tab's own.
  EXPECT_TRUE(ledgerLoadedFor("unit-1"));
  ASSERT_TRUE(tab->state().hasTenant);
  EXPECT_EQ(tab->state().currentTenant->tenantFirstName, "Sara");
  EXPECT_FALSE(tab->editSectionOpen()) << "the first lookup found the tenant";

  // A ledger page of the other unit loads meanwhile: this tab keeps its tenant.
  ledger()->add(FetchLedgerEvent{std::string("unit-2")});
  ASSERT_TRUE(app->waitFor([&] { return ledgerLoadedFor("unit-2"); }));
  // Lets the tab handle the other unit's state before it is checked to have ignored it.
  test::drainEvents();
  EXPECT_TRUE(tab->state().hasTenant);
  EXPECT_EQ(tab->profileCard()->mode(), TenantProfileCard::Mode::tenant);
}

}  // namespace
