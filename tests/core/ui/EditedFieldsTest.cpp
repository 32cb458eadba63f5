/*
 * Checks the rule that decides between a user's edits and freshly loaded data. Fields are tracked
 * or marked under a string key, fill() then applies a load only to keys without an edit, and a
 * refused load that differs is remembered until takeNewerData() reads it. clear() forgets the
 * edits, after which loads apply again.
 */
#include <gtest/gtest.h>

#include <optional>

#include "core/ui/fields/EditedFields.h"
#include "core/ui/fields/TextController.h"

using namespace tenvora;

TEST(EditedFields, ALoadRefillsOnlyTheFieldsTheUserLeftAlone) {
  struct Case {
    const char* name;
    bool typed;           // the user changed the field before the load
    const char* loaded;   // what the load brings
    const char* shown;    // the field afterwards
    bool newer;           // newer data is waiting behind the user's text
  };
  const Case cases[] = {
      {"untouched field takes the load", false, "4,000", "4,000", false},
      {"typed field keeps the text", true, "4,000", "3,500", true},
      {"typed field equal to the load", true, "3,500", "3,500", false},
  };
  for (const Case& c : cases) {
    EditedFields edited;
    TextController rent("3,000");
    // Tracking starts after the first text is in place and before the edit, so \"3,000\" is no
    // edit but \"3,500\" is.
    edited.track("rent", rent);
    if (c.typed) rent.setText("3,500");
    edited.fill("rent", rent, c.loaded);
    EXPECT_EQ(rent.text(), c.shown) << c.name;
    EXPECT_EQ(edited.takeNewerData(), c.newer) << c.name;
    EXPECT_FALSE(edited.takeNewerData()) << c.name;  // told once
    EXPECT_EQ(edited.isEdited("rent"), c.typed) << c.name;  // a fill is never an edit
  }
}

TEST(EditedFields, PlainValuesFollowTheSameRuleAndClearingFollowsTheLoadAgain) {
  EditedFields edited;
  std::optional<int> cycle = 1;
  EXPECT_TRUE(edited.fill("cycle", cycle, std::optional<int>(2)));
  EXPECT_EQ(cycle, 2);
  // A plain value sends no change signal as a controller does, so the caller has to mark the edit
  // itself.
  edited.markEdited("cycle");
  cycle = 6;
  EXPECT_FALSE(edited.fill("cycle", cycle, std::optional<int>(3)));
  EXPECT_EQ(cycle, 6);
  EXPECT_TRUE(edited.takeNewerData());

  TextController name("Abebe");
  edited.track("name", name);
  name.setText("Abebe K");
  edited.clear();  // saved or cancelled
  EXPECT_FALSE(edited.any());
  // With the edit forgotten, the load replaces \"Abebe K\", and below it cycle goes from 6 to 3.
  edited.fill("name", name, "Kebede");
  EXPECT_EQ(name.text(), "Kebede");
  EXPECT_TRUE(edited.fill("cycle", cycle, std::optional<int>(3)));
  EXPECT_EQ(cycle, 3);
}
