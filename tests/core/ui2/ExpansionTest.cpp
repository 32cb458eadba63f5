/*
 * Tests two widgets that open in place: TitledValueField, which swaps a shown value for an editor,
 * and AppExpansionTile, which reveals its children. Open fields are kept in a list shared by the
 * whole class, so opening one closes another even under a different parent. A tile writes its own
 * taps to its FlagNotifier and also follows changes made there by others; it reports a tap at once
 * but an outside change only when the event queue runs.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "core/calendar/CalendarMode.h"
#include "core/calendar/DateDisplay.h"
#include "core/ui/expansion/AppExpansionTile.h"
#include "core/ui/expansion/FlagNotifier.h"
#include "core/ui/expansion/TitledValueField.h"
#include "core/ui/text/UiText.h"
#include "tests/core/ui/UiFixture.h"

namespace tenvora::test {
namespace {

class ExpansionTest : public UiFixture {
 protected:
  void TearDown() override {
    setEthiopianCalendarEnabled(false);
    UiFixture::TearDown();
  }
};

// The callback stores the bare pointer, so the vector must outlive the field. The tests declare
// their vectors before the widgets for that reason.
TitledValueField::Options field(const QString& title, std::vector<bool>* reports) {
  TitledValueField::Options o;
  o.title = title;
  o.value = "x";
  o.icon = icons::home();
  // The editor can be of several kinds, as later tests assign text field options or a
  // TitledDateEditor; the cast selects the plain widget.
  o.editor = static_cast<QWidget*>(new QLabel("editor"));
  o.onEditingChanged = [reports](bool editing) { reports->push_back(editing); };
  return o;
}

TEST_F(ExpansionTest, OnlyOneTitledValueFieldIsOpenAtATime) {
  std::vector<bool> first, second;
  QWidget screenA, screenB;  // two parts of the application
  auto* a = new TitledValueField(field("Name", &first), &screenA);
  auto* b = new TitledValueField(field("Area", &second), &screenB);
  a->tap();
  EXPECT_TRUE(a->isEditing());
  EXPECT_EQ(TitledValueField::editingFields(), std::vector<TitledValueField*>{a});
  b->tap();
  EXPECT_FALSE(a->isEditing());
  EXPECT_TRUE(b->isEditing());
  // The first field is told that it closed although the tap went to the other one.
  EXPECT_EQ(first, (std::vector<bool>{true, false}));
  EXPECT_EQ(second, (std::vector<bool>{true}));
  b->tap();  // tapping the open one closes it
  EXPECT_FALSE(b->isEditing());
  EXPECT_EQ(second, (std::vector<bool>{true, false}));
  EXPECT_TRUE(TitledValueField::editingFields().empty());

  // A field removed while open leaves the list.
  a->tap();
  // The shared list holds plain pointers, so a field has to take itself out when destroyed, or the
  // next tap elsewhere would reach a deleted widget.
  delete a;
  EXPECT_TRUE(TitledValueField::editingFields().empty());
}

TEST_F(ExpansionTest, ShownValueWithAndWithoutUnit) {
  TextController controller;
  std::vector<bool> reports;
  auto o = field("Area", &reports);
  o.editor = CraftedTextField::Options{.controller = &controller, .suffixText = "sqm"};
  o.value = "120";
  TitledValueField area(o);
  // The unit is not set on the field itself; it comes from the suffix of the text editor's
  // options.
  EXPECT_EQ(area.unit(), QString("sqm"));
  EXPECT_EQ(area.shownValue(), "120 sqm");
  area.setValue("");
  EXPECT_EQ(area.shownValue(), uiText("notSet"));
  // A value that already reads as the "not set" text is treated like an empty one, so no unit is
  // appended to it.
  area.setValue(uiText("notSet"));
  EXPECT_EQ(area.shownValue(), uiText("notSet"));
  auto* editor = qobject_cast<CraftedTextField*>(area.editorView());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->controller(), &controller);
}

TEST_F(ExpansionTest, PickedDateTextFollowsTheCalendar) {
  std::vector<bool> reports;
  std::optional<DateTime> told;
  auto o = field("Start", &reports);
  o.editor = TitledDateEditor{.onChanged = [&](const DateTime& d) { told = d; }};
  TitledValueField start(o);
  ASSERT_NE(start.datePicker(), nullptr);
  start.tap();
  start.datePicked(DateTime::local(2025, 3, 5));
  start.tap();
  EXPECT_EQ(start.shownValue(), "Mar 5, 2025");
  EXPECT_EQ(told, DateTime::local(2025, 3, 5));
  setEthiopianCalendarEnabled(true);
  // Picks the same date again under the other calendar, so a difference in the text can come only
  // from the switch.
  start.datePicked(DateTime::local(2025, 3, 5));
  EXPECT_EQ(start.shownValue(), formatAppDate(DateTime::local(2025, 3, 5)));
  EXPECT_NE(start.shownValue(), "Mar 5, 2025");
}

TEST_F(ExpansionTest, TileTogglesAndFollowsItsController) {
  FlagNotifier flag(false);
  std::vector<bool> changes;
  AppExpansionTile tile({.title = new QLabel("Section"),
                         .children = {new QLabel("content")},
                         .controller = &flag,
                         .onExpansionChanged = [&](bool open) { changes.push_back(open); }});
  EXPECT_TRUE(tile.showsArrow());
  tile.tap();
  EXPECT_TRUE(tile.expanded());
  EXPECT_TRUE(flag.value());
  EXPECT_EQ(changes, std::vector<bool>{true});
  // The tile closes immediately, but its callback waits in the queue, so the count is still 1
  // until the events are drained.
  flag.lower();  // from elsewhere: told after the frame
  EXPECT_FALSE(tile.expanded());
  EXPECT_EQ(changes.size(), 1u);
  drainEvents();
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST_F(ExpansionTest, HiddenToggleChangesOnlyThroughTheController) {
  FlagNotifier flag(false);
  AppExpansionTile tile({.title = new QLabel("Section"), .children = {new QLabel("c")}, .controller = &flag, .hideToggle = true});
  EXPECT_FALSE(tile.showsArrow());
  // Hiding the toggle blocks taps only; raising the flag still opens the tile.
  tile.tap();
  EXPECT_FALSE(tile.expanded());
  flag.raise();
  EXPECT_TRUE(tile.expanded());
}

TEST_F(ExpansionTest, TileThatIsNotExpandableIgnoresTapsAndItsController) {
  FlagNotifier flag(true);
  std::vector<bool> changes;
  AppExpansionTile tile({.title = new QLabel("Section"),
                         .children = {new QLabel("c")},
                         .controller = &flag,
                         .onExpansionChanged = [&](bool open) { changes.push_back(open); },
                         .expandable = false});
  EXPECT_TRUE(tile.expanded());  // the controller's flag at creation
  EXPECT_FALSE(tile.showsArrow());
  // Tries the tap, the direct call and the controller in turn; none may close the tile.
  tile.tap();
  tile.toggle();
  flag.lower();
  // Reports of outside changes arrive late, so without draining the queue an empty list would
  // prove nothing.
  drainEvents();
  EXPECT_TRUE(tile.expanded());
  EXPECT_TRUE(changes.empty());
}

}  // namespace
}  // namespace tenvora::test
