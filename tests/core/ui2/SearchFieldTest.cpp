/*
 * Drives a search field through its text controller and its press methods, then reads back the
 * text, the clear button and the callback calls. Text flows both ways: typing reaches the
 * controller, and setText() on the controller reaches the field. Each controller is declared
 * before its field, so it outlives the field that points to it.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "core/ui/fields/TextController.h"
#include "core/ui/search/AppSearchField.h"
#include "tests/core/ui/UiFixture.h"

namespace tenvora::test {
namespace {

class SearchFieldTest : public UiFixture {};

TEST_F(SearchFieldTest, ClearButtonFollowsTheTextAndEmptiesItOnce) {
  TextController query;
  std::vector<QString> changes;
  AppSearchField field({.controller = &query, .onChanged = [&](const QString& t) { changes.push_back(t); }});
  show(field);
  EXPECT_FALSE(field.clearShown());
  QTest::keyClicks(field.lineEdit(), "k");
  EXPECT_EQ(query.text(), "k");
  EXPECT_TRUE(field.clearShown());
  field.pressClear();
  EXPECT_EQ(query.text(), "");
  EXPECT_FALSE(field.clearShown());
  // One entry per change: typing gives "k" and clearing gives a single "", so a clear that
  // reported twice would fail here.
  EXPECT_EQ(changes, (std::vector<QString>{"k", ""}));
}

TEST_F(SearchFieldTest, FilterToggleAsksAndLosesItsRightSpaceBeforeTheClearButton) {
  TextController query;
  std::vector<bool> asked;
  AppSearchField field({.controller = &query,
                        .showFilterToggle = true,
                        .filterActive = false,
                        .onFilterToggle = [&](bool on) { asked.push_back(on); }});
  show(field);
  EXPECT_EQ(field.filterToggleRightSpace(), 4);
  query.setText("rent");
  EXPECT_EQ(field.filterToggleRightSpace(), 0);
  field.pressFilterToggle();
  field.pressFilterToggle();  // the look waits for the caller: still asks for "on"
  EXPECT_EQ(asked, (std::vector<bool>{true, true}));
  field.setFilterActive(true);
  field.pressFilterToggle();
  // Two presses left the state alone; only setFilterActive(true) turned it, so this press asks for
  // false.
  EXPECT_EQ(asked.back(), false);
}

TEST_F(SearchFieldTest, SwappedControllerIsFollowedAndTheOldOneIgnored) {
  TextController first, second("abc");
  AppSearchField field({.controller = &first});
  field.setController(&second);
  EXPECT_EQ(field.lineEdit()->text(), "abc");
  EXPECT_TRUE(field.clearShown());
  first.setText("old");
  EXPECT_EQ(field.lineEdit()->text(), "abc");
  second.setText("");
  EXPECT_FALSE(field.clearShown());
}

}  // namespace
}  // namespace tenvora::test
