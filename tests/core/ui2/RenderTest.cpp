/*
 * Builds pickers, date fields, app bars and form controls with fixed data and renders each group
 * to a named picture for someone to look at. The tests themselves check only that an image came
 * back, so a changed look does not fail them. Language and sign-in phase live in process-wide
 * objects; tests change them before building widgets, and the fixture puts them back afterwards.
 */
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "core/l10n/LocaleController.h"
#include "core/ui/animated/ScrollToTopButton.h"
#include "core/ui/appbar/BreadcrumbChip.h"
#include "core/ui/dropdown/AppDropdown.h"
#include "core/ui/expansion/AppExpansionTile.h"
#include "core/ui/expansion/FlagNotifier.h"
#include "core/ui/expansion/TitledValueField.h"
#include "core/ui/fields/TextController.h"
#include "core/ui/images/CraftedThumbnail.h"
#include "core/ui/search/AppSearchField.h"
#include "core/ui/appbar/MainAppBar.h"
#include "core/ui/assets/ControlAssets.h"
#include "core/ui/pickers/CalendarPickerDialog.h"
#include "core/ui/pickers/CraftedDatePicker.h"
#include "core/ui/pickers/PickerRequest.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/Fonts.h"
#include "tests/core/ui/UiFixture.h"

namespace tenvora::test {
namespace {

// Pictures to look at: the pickers of both calendars in both languages, the bar and the crumbs.
class RenderTest : public UiFixture {
 protected:
  // Both settings outlive the fixture, so without this a test that ran after the Amharic pickers
  // or the app bars would start in their state.
  void TearDown() override {
    runTask(LocaleController::instance().switchLocale(AppLocale::en));
    AppBarContext::instance().setAuthPhase(AppBarAuthPhase::other);
    UiFixture::TearDown();
  }
  // Renders one picker in the given calendar and mode. The language goes into the options only;
  // the application's own locale is separate, so the caller must switch it first to match.
  void renderDialog(PickerCalendar calendar, CraftedDatePickerMode mode, const QString& language, const QString& name) {
    CalendarPickerDialog::Options o;
    o.calendar = calendar;
    o.mode = mode;
    o.initial = DateTime::local(2025, 3, 12);
    // Set in both modes, beside the single date, so one set of options serves a single pick and a
    // range.
    o.initialRange = {DateTime::local(2025, 3, 10), DateTime::local(2025, 3, 19)};
    // The Ethiopian calendar brings its own limits; the Gregorian one gets a hundred years either
    // side of 2025.
    o.first = calendar == PickerCalendar::ethiopian ? ethiopianPickerFirstDate() : DateTime::local(1925, 1, 1);
    o.last = calendar == PickerCalendar::ethiopian ? ethiopianPickerLastDate() : DateTime::local(2125, 1, 1);
    // Fixed, so the picture does not depend on the day it is made. The 14th differs from the
    // single pick on the 12th and lies inside the range from the 10th to the 19th, so today can be
    // told from the selection in both modes.
    o.today = DateTime::local(2025, 3, 14);
    o.language = language;
    if (calendar == PickerCalendar::ethiopian) o.cancelText = uiText("cancel");
    CalendarPickerDialog dialog(o);
    const QImage image = renderToPng(&dialog, name, theme().surface);
    EXPECT_FALSE(image.isNull());
  }
};

// Draws five of the eight combinations, enough to show each calendar in both languages and both
// modes. The order matters: the two English pictures come before the locale switch, the three
// Amharic ones after it.
TEST_F(RenderTest, PickersOfBothCalendarsInBothLanguages) {
  renderDialog(PickerCalendar::gregorian, CraftedDatePickerMode::single, "en", "picker_gregorian_single_en");
  renderDialog(PickerCalendar::ethiopian, CraftedDatePickerMode::range, "en", "picker_ethiopian_range_en");
  runTask(LocaleController::instance().switchLocale(AppLocale::am));
  renderDialog(PickerCalendar::gregorian, CraftedDatePickerMode::range, "am", "picker_gregorian_range_am");
  renderDialog(PickerCalendar::ethiopian, CraftedDatePickerMode::single, "am", "picker_ethiopian_single_am");
  renderDialog(PickerCalendar::ethiopian, CraftedDatePickerMode::range, "am", "picker_ethiopian_range_am");
}

// Four states of the field under each other: a chosen date, a range that crosses from March into
// April, an empty field with a validator, and a disabled one. Adding them to the layout makes the
// page their parent, so they go with it.
TEST_F(RenderTest, DateFields) {
  QWidget page;
  page.setFixedWidth(360);
  auto* column = new QVBoxLayout(&page);
  column->addWidget(new CraftedDatePicker({.initialDate = DateTime::local(2025, 3, 12), .hint = "Select date"}));
  column->addWidget(new CraftedDatePicker({.mode = CraftedDatePickerMode::range,
                                           .initialRange = DateRange{DateTime::local(2025, 3, 10), DateTime::local(2025, 4, 2)},
                                           .hint = "Select range"}));
  // Returns a message for a missing date and nullopt for a valid one. This field has no initial
  // date, so the message is what the validator would give for it as built.
  column->addWidget(new CraftedDatePicker({.validator = [](const std::optional<DateTime>& d) -> std::optional<QString> {
                                             if (!d) return QString("A date is required");
                                             return std::nullopt;
                                           },
                                           .hint = "Select date"}));
  column->addWidget(new CraftedDatePicker({.initialDate = DateTime::local(2025, 3, 12), .enabled = false}));
  EXPECT_FALSE(renderToPng(&page, "date_fields", theme().surface).isNull());
}

TEST_F(RenderTest, AppBarsAndCrumbs) {
  // Set before the bars are built, so they are made in this phase; the fixture's TearDown sets it
  // back.
  AppBarContext::instance().setAuthPhase(AppBarAuthPhase::success);
  QWidget page;
  page.setFixedWidth(480);
  auto* column = new QVBoxLayout(&page);
  column->setSpacing(0);
  auto* action = new RoundIconButton(icons::tune(), 22, [] {});
  column->addWidget(new MainAppBar({.title = "Dashboard", .iconSize = 32, .actions = {action}, .showMenuButton = true}));
  // The page is fixed at 480 wide, which leaves too little room for this title and brings out the
  // cut.
  column->addWidget(new MainAppBar({.title = "Member permissions with a long title that is cut",
                                    .titleIcon = icons::people(),
                                    .isFirst = false}));
  column->addWidget(new MainAppBar({.title = "Settings", .titleIcon = icons::tune()}));
  auto* crumbs = new QWidget;
  auto* row = new QHBoxLayout(crumbs);
  row->setSpacing(4);
  // The first two crumbs pass false and the last one true, so both looks of the chip stand in one
  // row.
  row->addWidget(new BreadcrumbChip({"Home", "/home", {}}, false));
  row->addWidget(new BreadcrumbSeparator);
  row->addWidget(new BreadcrumbChip({"Tower A", "/buildings", {}}, false));
  row->addWidget(new BreadcrumbSeparator);
  row->addWidget(new BreadcrumbChip({"Floor 3", "/floors", {}}, true));
  row->addStretch(1);
  column->addWidget(crumbs);
  EXPECT_FALSE(renderToPng(&page, "app_bars", QColor(0xF2, 0xF4, 0xF7)).isNull());
}

TEST_F(RenderTest, FormControls) {
  // Declared before the page on purpose to keep: locals are destroyed in reverse order, so the
  // fields holding these pointers go before the controllers do. The filled one is shared by the
  // second search field and the area editor, and both show its text.
  TextController empty, filled("Abebe");
  QWidget page;
  page.setFixedWidth(380);
  auto* column = new QVBoxLayout(&page);
  column->setSpacing(10);
  column->addWidget(new AppSearchField({.controller = &empty, .hint = "Search by tenant", .showFilterToggle = true}));
  column->addWidget(new AppSearchField(
      {.controller = &filled, .showFilterToggle = true, .filterActive = true, .showBorder = true}));
  // Builds the widget for one item; an absent value reads "None". The flag and the callback are
  // ignored, since this picture needs no selection or removal.
  auto row = [](const std::optional<QString>& s, bool, std::function<void()>) {
    auto* label = new QLabel(s.value_or("None"));
    label->setFont(appFont(14, 600));
    return label;
  };
  column->addWidget(new AppDropdown<QString>(
      {.items = {"Ethiopia", "Kenya"}, .value = QString("Ethiopia"), .itemBuilder = row}));
  // No value is given here, unlike the dropdown above, so this one shows the empty state with its
  // hint and icon.
  column->addWidget(new AppDropdown<QString>(
      {.items = {"Ethiopia"}, .itemBuilder = row, .look = {.hint = QString("Choose a country"), .hintIcon = icons::home()}}));
  TitledValueField::Options name;
  name.title = "Tenant name";
  name.description = "As written on the contract";
  name.value = "Abebe Kebede";
  name.icon = icons::people();
  // An editor can be a ready widget, as here, or a set of text field options, as for the area
  // below; the cast hands over the label as a plain QWidget pointer.
  name.editor = static_cast<QWidget*>(new QLabel("editor"));
  column->addWidget(new TitledValueField(name));
  TitledValueField::Options area;
  area.title = "Area";
  area.value = "120";
  area.icon = icons::room();
  area.asCard = true;
  area.editor = CraftedTextField::Options{.controller = &filled, .suffixText = "sqm"};
  column->addWidget(new TitledValueField(area));
  // Starts true and has the page as parent, so it is deleted along with the tile that uses it.
  auto* flag = new FlagNotifier(true, &page);
  column->addWidget(new AppExpansionTile({.title = new QLabel("Payments"),
                                          .children = {new QLabel("First payment"), new QLabel("Second payment")},
                                          .controller = flag}));
  auto* images = new QWidget;
  auto* imageRow = new QHBoxLayout(images);
  // Three boxes of the same size for three kinds of source: none at all, a file path, and a path
  // under the assets.
  imageRow->addWidget(CraftedThumbnail::box({}, 64));
  imageRow->addWidget(CraftedThumbnail::box({.path = QString("/data/missing.jpg")}, 64));
  imageRow->addWidget(CraftedThumbnail::box({.path = QString("assets/images/product-placeholder.svg")}, 64));
  imageRow->addWidget(new ScrollToTopButton(nullptr));
  imageRow->addStretch(1);
  column->addWidget(images);
  EXPECT_FALSE(renderToPng(&page, "form_controls", theme().surface).isNull());
}

TEST_F(RenderTest, OpenDropdownWithSearch) {
  auto row = [](const std::optional<QString>& s, bool, std::function<void()>) {
    auto* label = new QLabel(s.value_or(uiText("none")));
    label->setFont(appFont(14, 600));
    return label;
  };
  // None is allowed and the search style is chosen, so the open list has both to show.
  AppDropdown<QString> dropdown({.items = {"Ethiopia", "Eritrea", "Kenya", "Somalia", "Sudan"},
                                 .value = QString("Kenya"),
                                 .itemBuilder = row,
                                 .allowNone = true,
                                 .look = {.width = 260, .style = "search"}});
  show(dropdown);
  dropdown.open();
  // Ethiopia, Eritrea and Kenya contain an e in either case, Somalia and Sudan do not, so the text
  // separates the items.
  dropdown.setSearchText("e");
  // The list is found by its object name and drawn without the closed field. It is looked up after
  // opening, and a changed name would stop the test at the assertion before the null pointer is
  // rendered.
  auto* list = dropdown.findChild<QFrame*>("dropdownList");
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(renderToPng(list, "dropdown_open_search", theme().surface).isNull());
}

}  // namespace
}  // namespace tenvora::test
