/*
 * Feeds hand-built property records, form texts and bloc states to the logic behind the details
 * page, the log sheet and the owner form, and compares what comes back; no window is shown. The
 * tree tests put a flat list of nodes into LoadedProperties and let the functions under test
 * follow parentId links through it. The form tests call in the order of real use: start, then fill
 * or pick, then validate, then build the request. The page test only asks which states would be
 * let through. Each test builds its own data, so none depends on another having run.
 */
#include <gtest/gtest.h>

#include "core/calendar/format/PatternInputFormatter.h"
#include "features/property/domain/PropertyFilter.h"
#include "features/details/presentation/details/DetailsForm.h"
#include "features/details/presentation/details/OwnerForm.h"
#include "features/details/presentation/details/PropertyDetailsPage.h"
#include "features/details/presentation/details/UnitFacts.h"
#include "features/details/presentation/logs/LogSheetModel.h"

using namespace tenvora;

namespace {

// The id doubles as the name. Without owners the field stays unset instead of holding an empty
// list. A null parent makes a root, and a parent id is not checked, which is how a node with a
// missing parent can be made.
PropertyModel node(const std::string& id, std::optional<std::string> parent, const std::string& type,
                   std::vector<PropertyOwner> owners = {}, std::optional<std::string> address = {}) {
  PropertyModel p;
  p.propertyId = id;
  p.parentId = std::move(parent);
  p.propertyType = type;
  p.propertyName = id;
  if (!owners.empty()) p.owners = std::move(owners);
  p.propertyAddress = std::move(address);
  return p;
}

// Dereferences propertyId without a check, so each node in the chain must have an id, as those
// from node() do.
std::vector<std::string> ids(const std::vector<PropertyModel>& chain) {
  std::vector<std::string> out;
  for (const auto& p : chain) out.push_back(*p.propertyId);
  return out;
}

}  // namespace

TEST(UnitFacts, AncestorsOwnersAndAddressFollowTheTree) {
  const PropertyOwner ana{"o1", "Ana"}, bekele{"o2", "Bekele"};
  // S holds B, B holds F and F holds R, while X names a parent that is not in the list. Only S and
  // B have owners and only S has an address, so both lookups for R have to climb: two levels up to
  // B for owners, three up to S for the address.
  LoadedProperties loaded({node("S", std::nullopt, "site", {ana}, "Bole Road"), node("B", "S", "building", {bekele}),
                           node("F", "B", "floor"), node("R", "F", "room"), node("X", "gone", "room")});
  const auto room = std::optional(node("R", "F", "room"));
  // The chain runs from the root down and ends with the node itself: following parents from R
  // gives F, B and S, returned as S, B, F, R.
  const auto chain = ancestorsOfNode(room, loaded);
  EXPECT_EQ(ids(chain), (std::vector<std::string>{"S", "B", "F", "R"}));
  // The nearest ancestor with owners wins; a node's own owners win over all.
  EXPECT_EQ(effectiveOwners(room, chain), std::vector<PropertyOwner>{bekele});
  // The R in the list has no owners, but this copy does. The answer must therefore come from the
  // node handed in, not from its loaded counterpart.
  const auto own = std::optional(node("R", "F", "room", {ana}));
  EXPECT_EQ(effectiveOwners(own, ancestorsOfNode(own, loaded)), std::vector<PropertyOwner>{ana});
  EXPECT_TRUE(effectiveOwners(std::nullopt, {}).empty());
  // A room shows its site's address; the typed text only when the root has none or nothing is loaded.
  EXPECT_EQ(effectiveAddress(room, chain, true, "typed"), "Bole Road");
  EXPECT_EQ(effectiveAddress(std::optional(node("B", "S", "building")), ancestorsOfNode(node("B", "S", "building"), loaded),
                             true, "typed"),
            "Bole Road");
  EXPECT_EQ(effectiveAddress(std::nullopt, {}, true, "typed"), "typed");
  // A broken chain starts at the highest node found; no list, no chain.
  const auto orphan = std::optional(node("X", "gone", "room"));
  EXPECT_EQ(ids(ancestorsOfNode(orphan, loaded)), (std::vector<std::string>{"X"}));
  EXPECT_TRUE(ancestorsOfNode(room, LoadedProperties{}).empty());
  // This lookup starts from an id instead of a node. An id that is not in the list has nothing to
  // start from, so the chain is empty.
  EXPECT_TRUE(ancestorsOf("nope", loaded).empty());

  // The catalogue trail ends at the node's level and never holds a room.
  std::vector<QString> routes;
  for (const auto& crumb : trailTo("R", loaded, "Home")) routes.push_back(crumb.routePath);
  EXPECT_EQ(routes, (std::vector<QString>{"/home", "/buildings", "/floors", "/rooms"}));
}

TEST(UnitFacts, RoomCountsAreOwnOrSummedBelow) {
  auto counted = [](const std::string& id, const std::string& parent, double beds, double baths) {
    PropertyModel p = node(id, parent, "room");
    p.bedroomCount = beds;
    p.bathroomCount = baths;
    return p;
  };
  PropertyModel floor = node("F", "B", "floor");
  LoadedProperties loaded({node("S", std::nullopt, "site"), node("B", "S", "building"), floor,
                           counted("R1", "F", 2, 1), counted("R2", "F", 1, 1)});
  // RoomCounts holds bathrooms first, while counted() takes bedrooms first. R1 has 2 bedrooms and
  // 1 bathroom, R2 has 1 and 1, so the floor comes to 2 bathrooms and 3 bedrooms, written {2, 3}.
  EXPECT_EQ(roomCountsOf(floor, loaded.index()), (RoomCounts{2, 3}));
  // The rooms lie two levels below the building, so the sum has to pass through the floor; reading
  // direct children alone would give nothing.
  EXPECT_EQ(roomCountsOf(node("B", "S", "building"), loaded.index()), (RoomCounts{2, 3}));
  EXPECT_EQ(roomCountsOf(node("S", std::nullopt, "site"), loaded.index()), (RoomCounts{0, 0}));  // sites never sum
  EXPECT_EQ(roomCountsOf(counted("R1", "F", 2, 1), loaded.index()), (RoomCounts{1, 2}));
  // Parent links that loop count the room below them once.
  LoadedProperties looped({node("L1", "L2", "floor"), node("L2", "L1", "floor"), counted("LR", "L1", 1, 1)});
  // L1 and L2 are each other's parent, so going down from L1 reaches L2 and then L1 again. The
  // walk must still end, and LR must be added once.
  EXPECT_EQ(roomCountsOf(node("L1", "L2", "floor"), looped.index()), (RoomCounts{1, 1}));
}

TEST(DetailsForm, NumbersReadAsWholeDecimalsOrNothing) {
  struct Case {
    QString text;
    std::optional<double> value;
  };
  // Grouping commas and outer blanks are ignored, but the rest must be a number as a whole:
  // "1.2.3" gives nothing, not 1.2 from its front part.
  for (const auto& c : std::vector<Case>{{"", std::nullopt},
                                         {"12.5", 12.5},
                                         {"1,250.75", 1250.75},
                                         {"  3 ", 3.0},
                                         {"1.2.3", std::nullopt},
                                         {"abc", std::nullopt},
                                         {"-", std::nullopt}})
    EXPECT_EQ(parseFormNumber(c.text), c.value) << c.text.toStdString();
  // Area text keeps one decimal even for a whole value, while a count drops it: 3.0 becomes "3",
  // but 1.5 keeps its half.
  EXPECT_EQ(areaInputText(120.0), "120.0");
  EXPECT_EQ(countInputText(3.0), "3");
  EXPECT_EQ(countInputText(1.5), "1.5");
  EXPECT_EQ(countInputText(std::nullopt), "");
}

TEST(DetailsForm, SectionsShownByModeTypeAndPlace) {
  using S = std::vector<QString>;
  // A non-empty id puts the form in edit mode. The parent is given only through currentProperty,
  // never through start(), so the place of an edited property is read from the stored record. The
  // type text must be a known one, because the result of propertyTypeOfText is dereferenced
  // unchecked.
  auto edit = [](const std::string& type, std::optional<std::string> parent) {
    DetailsForm f = DetailsForm::start("id", *propertyTypeOfText(type), std::nullopt);
    f.currentProperty = node("id", std::move(parent), type);
    return f;
  };
  // Edit mode: a room under a floor, a site, a root building.
  EXPECT_EQ(edit("room", "F").visibleSections(), (S{section::kName, section::kArea, section::kRooms}));
  EXPECT_EQ(edit("site", std::nullopt).visibleSections(), (S{section::kName, section::kAddress, section::kArea}));
  EXPECT_EQ(edit("building", std::nullopt).visibleSections(),
            (S{section::kName, section::kAddress, section::kArea, section::kRooms}));
  // Create mode: a new site with no type chosen yet, then "site" picked.
  DetailsForm site = DetailsForm::start("", PropertyType::site, std::nullopt);
  EXPECT_FALSE(site.typeLocked);
  // Although start() was given site, the form does not yet count that as a choice: rooms are
  // offered and the address is not. Only selectType("site") swaps the two.
  EXPECT_EQ(site.visibleSections(), (S{section::kName, section::kType, section::kArea, section::kRooms}));
  site.selectType("site");
  EXPECT_EQ(site.visibleSections(), (S{section::kName, section::kType, section::kAddress, section::kArea}));
  // A floor under a building: type locked, no address; "more" adds the picture.
  DetailsForm floor = DetailsForm::start("", PropertyType::floor, std::string("B"));
  EXPECT_TRUE(floor.typeLocked);
  EXPECT_EQ(floor.visibleSections(), (S{section::kName, section::kArea}));
  // Both toggles change the form and return the new setting, the opposite of the value handed in:
  // false gives true here, and true gives false for the collapse below.
  EXPECT_TRUE(floor.toggleShowMore(false));
  EXPECT_EQ(floor.visibleSections().back(), section::kPicture);
  EXPECT_FALSE(floor.toggleAllExpanded(true));  // "collapse" also turns "less" back to "more"
  EXPECT_FALSE(floor.showMore);
}

TEST(DetailsForm, ValidationAndTheRequests) {
  DetailsForm create = DetailsForm::start("", PropertyType::site, std::nullopt);
  // Both errors come from the same form state, so a missing type does not hide a missing name.
  EXPECT_EQ(create.validate().typeError, std::optional<QString>("propertyTypeRequired"));
  EXPECT_EQ(create.validate().nameError, std::optional<QString>("propertyNameRequired"));
  create.name = "   ";  // blanks pass and are saved as typed
  create.selectType("building");
  // Area text that cannot be read does not block saving. It parses to nothing, so the request
  // leaves the area unset instead of sending zero.
  create.area = "abc";
  EXPECT_TRUE(create.validate().ok());
  // std::get throws if the variant holds the other request, so this also checks that an empty id
  // leads to a create and, further down, that a filled one leads to an update.
  const auto request = std::get<CreateProperty>(create.request("tag"));
  EXPECT_EQ(request.property.propertyName, "   ");
  EXPECT_FALSE(request.property.propertyArea);
  EXPECT_EQ(request.source, "tag");

  // Edit: stored fields carried, pictures replaced by a pick and kept after a cancel.
  DetailsForm edit = DetailsForm::start("R", PropertyType::room, std::nullopt);
  PropertyModel stored = node("R", "F", "room", {PropertyOwner{"o1", "Ana"}}, "kept");
  stored.createdBy = "u1";
  stored.propertyPictureUrls = std::vector<std::string>{"https://x/a.jpg", "https://x/b.jpg"};
  // Has to come before the picture calls: a pick marks the stored pictures for removal, and the
  // form learns of those two from this record.
  edit.populateFrom(stored);
  edit.pickPicture("bytes");
  EXPECT_EQ(edit.removedPictureUrls.size(), 2u);
  edit.cancelPicture();
  EXPECT_TRUE(edit.removedPictureUrls.empty());
  // Marks the same two stored pictures as a pick would, but supplies no new image, so the update
  // only removes.
  edit.deletePicture();
  const auto update = std::get<UpdateProperty>(edit.request("tag"));
  EXPECT_EQ(update.removedPictureUrls, *stored.propertyPictureUrls);
  EXPECT_TRUE(update.newImages.empty());
  EXPECT_EQ(update.property.owners, stored.owners);
  EXPECT_EQ(update.property.createdBy, "u1");
  EXPECT_EQ(update.property.propertyAddress, "kept");  // no address field under a parent
}

TEST(DetailsPage, WhichStatesReachThePage) {
  const std::string tag = "property_details_1";
  DetailsForm create = DetailsForm::start("", PropertyType::room, std::string("F"));
  DetailsForm edit = DetailsForm::start("R", PropertyType::room, std::nullopt);
  const PropertiesLoaded withR{{node("R", "F", "room")}, std::nullopt, kPropertiesLoadedMessage, OperationType::read,
                               false, std::string(kMainCatalogueSource)};
  const PropertiesLoaded without{{node("Q", "F", "room")}, {}, kPropertiesLoadedMessage, OperationType::read, false, {}};
  const PropertyOperationSuccess catalogueSuccess{OperationType::update, "R", {}, node("R", "F", "room"),
                                                  std::string(kMainCatalogueSource)};
  // The source is the page's tag with a suffix, and the page still takes it as its own. A
  // comparison for plain equality would lose this failure.
  const PropertyFailure ownerFailure{"no", tag + "_owners"};
  struct Case {
    PropertyState state;
    bool create, edit;
  };
  // A create form takes either list, since it waits for no stored property; the edit form for R
  // takes only the list that holds R. The success carrying the catalogue's source is refused by
  // both although it names R, while a loaded list with that same source passes.
  for (const auto& c : std::vector<Case>{{withR, true, true},
                                         {without, true, false},
                                         {catalogueSuccess, false, false},
                                         {PropertyFailure{"x", tag}, true, true},
                                         {ownerFailure, true, true},
                                         {PropertyLoading{{}, OperationType::read, false, tag}, true, true}}) {
    // The index tells which kind of state failed, but the two PropertyFailure cases share one.
    EXPECT_EQ(PropertyDetailsPage::listenerTakes(c.state, create, tag), c.create) << c.state.index();
    EXPECT_EQ(PropertyDetailsPage::listenerTakes(c.state, edit, tag), c.edit) << c.state.index();
  }
  EXPECT_FALSE(PropertyDetailsPage::builderTakes(catalogueSuccess, tag));
  // builderTakes is given no form, so it cannot ask whether R is in the list: the page may rebuild
  // on a list that the edit form's listener refuses.
  EXPECT_TRUE(PropertyDetailsPage::builderTakes(without, tag));
}

TEST(LogSheet, PresetsRowsAndWhatSavingGives) {
  int ids = 0;
  // Ids and the current time are both handed to save() from outside, which keeps the results
  // predictable.
  auto newId = [&] { return "id" + std::to_string(++ids); };
  const DateTime now = DateTime::utc(2026, 3, 1, 8, 0);
  LogSheetModel sheet(LogType::expense, std::nullopt);
  EXPECT_FALSE(sheet.save("P", "U", now, newId));  // no rows: nothing
  sheet.togglePreset("Electricity bill");
  sheet.togglePreset("Water Bill");
  // Presets are matched with case and outer blanks ignored. The rows go from electricity, water to
  // water alone, and the next call appends electricity again, so row 0 below is the water bill.
  sheet.togglePreset(" electricity BILL ");  // the same preset again removes its row
  sheet.togglePreset("Electricity bill");
  ASSERT_EQ(sheet.rows().size(), 2u);
  sheet.rows()[0].amount = "1,250.50";
  auto logs = sheet.save("P", "U", now, newId);
  ASSERT_TRUE(logs);
  EXPECT_EQ((*logs)[0].title, "Water Bill");
  EXPECT_EQ((*logs)[0].amount, 1250.5);
  EXPECT_EQ((*logs)[1].title, "Electricity bill");
  // A field left blank is saved as unset, not as zero or as empty text.
  EXPECT_FALSE((*logs)[1].amount);
  EXPECT_FALSE((*logs)[1].description);
  EXPECT_EQ((*logs)[1].createdAt, now);
  EXPECT_EQ((*logs)[1].logType, LogType::expense);

  // Two points are no amount: the row says so and nothing is saved.
  sheet.rows()[0].amount = "12.5.3";
  EXPECT_EQ(sheet.validate()[0].amount, std::optional<QString>("invalidAmount"));
  EXPECT_FALSE(sheet.save("P", "U", now, newId));
  sheet.addEmptyRow();
  // The amount is optional, so clearing it settles row 0. The row just added, at index 2, then
  // fails on its missing title.
  sheet.rows()[0].amount = "";
  EXPECT_EQ(sheet.validate()[2].title, std::optional<QString>("required"));

  // An edit keeps id, dates, metadata and the amount as stored.
  PropertyLogModel stored;
  stored.logId = "L1";
  stored.title = "Roof";
  stored.amount = 1500.25;
  stored.createdAt = DateTime::utc(2025, 1, 1, 0, 0);
  stored.resolvedAt = DateTime::utc(2025, 2, 1, 0, 0);
  stored.metadata = Json{{"k", 1}};
  for (LogType type : {LogType::expense, LogType::issue}) {
    LogSheetModel editSheet(type, stored);
    // The stored amount is turned into text for the row and parsed again on save, so this text
    // must keep every decimal or an untouched edit would change the amount.
    EXPECT_EQ(editSheet.rows()[0].amount, "1500.25");
    const auto saved = editSheet.save("P", "U", now, newId);
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved)[0].logId, "L1");
    EXPECT_EQ((*saved)[0].amount, 1500.25);
    EXPECT_EQ((*saved)[0].createdAt, stored.createdAt);
    EXPECT_EQ((*saved)[0].resolvedAt, stored.resolvedAt);
    EXPECT_EQ((*saved)[0].metadata, stored.metadata);
    // Only the update time comes from the value passed in; creation and resolution times stay as
    // stored.
    EXPECT_EQ((*saved)[0].updatedAt, now);
  }
}

TEST(OwnerForm, ReadsBackTrimmedTextsAndANumberOrNone) {
  const PropertyOwner edited{"o1", "Old"};
  // The edited owner's id wins over the new id passed beside it. That one is used only when no
  // owner is being edited, as further down.
  const PropertyOwner a = ownerFromForm(edited, "new", "  Ana ", " a@x.et ", "", " 40 ", true);
  EXPECT_EQ(a.id, "o1");
  EXPECT_EQ(a.name, "Ana");
  EXPECT_EQ(a.email, "a@x.et");
  EXPECT_EQ(a.phone, "");
  EXPECT_EQ(a.ownershipPercentage, 40.0);
  EXPECT_TRUE(a.isPrimary);
  EXPECT_EQ(ownerFromForm(std::nullopt, "new", "B", "", "", "", false).id, "new");
  // A blank percentage means none given, unlike the blank phone above, which stays an empty text.
  EXPECT_FALSE(ownerFromForm(std::nullopt, "new", "B", "", "", "", false).ownershipPercentage);
  EXPECT_EQ(percentageText(25), "25.0");
}

TEST(InputFilters, LeadingMatchAndDigitsKeepOnlyWhatTheFieldTakes) {
  // The filter keeps the match at the start of the text and drops the rest, so "12.345" becomes
  // "12.34". A digit must come first, which leaves nothing of "abc". Point and decimals are
  // optional, so "3." survives while the user is still typing.
  const LeadingMatchInputFormatter area(QStringLiteral("^\\d+\\.?\\d{0,2}"));
  const LeadingMatchInputFormatter baths(QStringLiteral("^\\d+\\.?\\d{0,1}"));
  struct Case {
    const LeadingMatchInputFormatter* filter;
    QString typed, kept;
  };
  for (const auto& c : std::vector<Case>{{&area, "12.345", "12.34"},
                                         {&area, "abc", ""},
                                         {&area, "7", "7"},
                                         {&area, "3.", "3."},
                                         {&baths, "1.55", "1.5"},
                                         {&baths, "2x", "2"}})
    EXPECT_EQ(c.filter->formatEditUpdate({}, EditValue::withCaretAtEnd(c.typed)).text, c.kept) << c.typed.toStdString();
  // Digits are collected from the whole text here, giving "123"; a leading match would stop at the
  // letter and keep only "1".
  EXPECT_EQ(AsciiDigitsInputFormatter().formatEditUpdate({}, EditValue::withCaretAtEnd("1a2-3")).text, "123");
}
