/*
 * Tests the dropdown from its list functions up to the widget. normalDropdownEntries and
 * searchDropdownEntries decide which rows exist, itemCaption gives their text and matchesSearch
 * filters them. In the widget a pick is reported at once, but selected() changes only after the
 * old value has faded out, and the new one then fades in. Tests that read the selection therefore
 * push the animation on with finishStep instead of waiting for real time.
 */
#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QVariantAnimation>

#include "core/ui/dropdown/AppDropdown.h"
#include "core/ui/dropdown/FadeScaleEffect.h"
#include "tests/core/ui/UiFixture.h"

namespace tenvora::test {
namespace {

// A caller's own item type, found by its name: "ri" matches Eritrea although the code ER does not
// contain it.
struct Country {
  std::string code;
  std::string name;
  bool operator==(const Country&) const = default;
};

// Turns entries into their texts so that lists can be compared as strings; an empty entry becomes
// "none".
template <class T>
std::vector<QString> captions(const std::vector<std::optional<T>>& entries) {
  std::vector<QString> out;
  for (const auto& e : entries) out.push_back(itemCaption(e));
  return out;
}

// Ends the running step of the change animation (fade-out or fade-in).
void finishStep(QWidget& dropdown) {
  // The children are collected before the loop, so a step that starts on the same animation when
  // this one ends is left for the next call.
  for (auto* animation : dropdown.findChildren<QVariantAnimation*>()) {
    if (animation->state() != QAbstractAnimation::Running) continue;
    // A forward animation ends at its full duration and a backward one at 0. Reaching that end
    // stops it and lets the dropdown go on to its next step.
    animation->setCurrentTime(animation->direction() == QAbstractAnimation::Forward ? animation->totalDuration() : 0);
  }
}

// Ignores the flag and the callback it is given, so rows made here cannot be chosen by a click;
// the tests call pick() instead.
AppDropdown<int>::ItemBuilder yearRow() {
  return [](const std::optional<int>& year, bool, std::function<void()>) {
    return new QLabel(year ? QString::number(*year) : QString("none"));
  };
}

TEST(DropdownEntriesTest, NormalStyleDropsRepeatsAddsTheSelectedAndPutsNoneFirst) {
  const std::vector<int> years{2024, 2023, 2024, 2022, 2023};
  EXPECT_EQ(captions(normalDropdownEntries<int>(years, std::nullopt, true)),
            (std::vector<QString>{"2024", "2023", "2022"}));  // nothing selected: no "none"
  // "none" needs both the permission and a selection, since it serves to clear one. Repeats keep
  // their first position.
  EXPECT_EQ(captions(normalDropdownEntries<int>(years, 2023, true)),
            (std::vector<QString>{"none", "2024", "2023", "2022"}));
  // A selected value missing from the list is added at the end, so 2019 can still be shown.
  EXPECT_EQ(captions(normalDropdownEntries<int>(years, 2019, false)),
            (std::vector<QString>{"2024", "2023", "2022", "2019"}));
  // The search style keeps the caller's list and offers "none" first even with nothing selected.
  EXPECT_EQ(captions(searchDropdownEntries<int>(years, true)),
            (std::vector<QString>{"none", "2024", "2023", "2024", "2022", "2023"}));
  EXPECT_EQ(dropdownStyleOf("normal"), DropdownStyle::normal);
  // A style name that is not known counts as search.
  EXPECT_EQ(dropdownStyleOf("fancy"), DropdownStyle::search);
}

TEST(DropdownEntriesTest, SearchMatchesCaptionsInAnyCaseAndCurrenciesByCode) {
  const std::vector<Country> countries{{"ET", "Ethiopia"}, {"KE", "Kenya"}, {"ER", "Eritrea"}};
  auto found = [&](const QString& query) {
    std::vector<std::string> out;
    for (const auto& c : countries)
      if (matchesSearch(std::optional<Country>(c), query)) out.push_back(c.code);
    return out;
  };
  EXPECT_EQ(found("ETH"), std::vector<std::string>{"ET"});
  // Blanks around the query are dropped before matching. A query of blanks alone is then empty and
  // matches every country.
  EXPECT_EQ(found("  ri "), std::vector<std::string>{"ER"});
  EXPECT_EQ(found("   "), (std::vector<std::string>{"ET", "KE", "ER"}));
  EXPECT_TRUE(found("xyz").empty());

  const CurrencyInfo birr{"ETB", "Ethiopian Birr", "Br"};
  EXPECT_EQ(itemCaption(std::optional<CurrencyInfo>(birr)), "Ethiopian Birr (ETB)");
  EXPECT_TRUE(matchesSearch(std::optional<CurrencyInfo>(birr), "etb"));
  EXPECT_TRUE(matchesSearch(std::optional<CurrencyInfo>(birr), "birr"));
  // These captions differ in kind: this one is the bare enumerator name, while the asset condition
  // below goes through translate().
  EXPECT_EQ(itemCaption(std::optional<ReminderViewType>(ReminderViewType::dueSoon)), "dueSoon");
  EXPECT_EQ(itemCaption(std::optional<AssetCondition>(AssetCondition::renovation)), translate("renovation"));
}

class DropdownTest : public UiFixture {};

TEST_F(DropdownTest, PicksReportChangesOnceAndTheSelectedRowIsHidden) {
  std::vector<std::optional<int>> changes;
  AppDropdown<int> dropdown({.items = {2024, 2023, 2022},
                             .value = 2023,
                             .onChanged = [&](const std::optional<int>& v) { changes.push_back(v); },
                             .itemBuilder = yearRow(),
                             .allowNone = true});
  show(dropdown);
  finishStep(dropdown);  // the first value has faded in
  dropdown.open();
  ASSERT_TRUE(dropdown.isOpen());
  // 2023 is selected, so its row is left out, and "none" is offered because there is a selection
  // to clear.
  EXPECT_EQ(dropdown.visibleCaptions(), (QStringList{"none", "2024", "2022"}));
  dropdown.close();

  dropdown.pick(2023);  // already shown
  EXPECT_TRUE(changes.empty());
  dropdown.pick(2022);
  // Checked before any step is finished: the caller hears of the pick while the old value is still
  // on display.
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], 2022);
  EXPECT_EQ(dropdown.selected(), 2023);  // until the old value has faded out
  finishStep(dropdown);
  EXPECT_EQ(dropdown.selected(), 2022);

  // An empty pick is a real choice: it is reported as an empty value and clears the selection.
  dropdown.pick(std::nullopt);
  finishStep(dropdown);
  EXPECT_EQ(changes.back(), std::nullopt);
  EXPECT_FALSE(dropdown.selected());
}

TEST_F(DropdownTest, OnlyTheLastOfOverlappingChangesIsSet) {
  AppDropdown<int> dropdown({.items = {1, 2, 3}, .value = 1, .itemBuilder = yearRow()});
  finishStep(dropdown);  // the first value has faded in
  // No step is finished between the two calls, so the second arrives while the first change is
  // still fading out and replaces its target. A single finished step then lands on 3, never on 2.
  dropdown.setValue(2);
  dropdown.setValue(3);
  finishStep(dropdown);
  EXPECT_EQ(dropdown.selected(), 3);
  // The caller passing its previous value again does not move the selection back.
  dropdown.pick(1);
  finishStep(dropdown);
  // The dropdown compares with the last value passed in, which was already 3, and not with the
  // current selection, so the user's 1 stays.
  dropdown.setValue(3);
  EXPECT_EQ(dropdown.selected(), 1);
}

TEST_F(DropdownTest, DisabledSelectorCannotOpen) {
  int changes = 0;
  AppDropdown<int> dropdown({.items = {1, 2},
                             .value = 1,
                             .onChanged = [&](const std::optional<int>&) { ++changes; },
                             .itemBuilder = yearRow(),
                             .look = {.enabled = false}});
  show(dropdown);
  // Called directly rather than by a click, so open() itself has to refuse.
  dropdown.open();
  EXPECT_FALSE(dropdown.isOpen());
  EXPECT_EQ(changes, 0);
}

TEST_F(DropdownTest, SearchStyleFiltersAndKeepsItsText) {
  AppDropdown<QString> dropdown(
      {.items = {"Ethiopia", "Kenya", "Eritrea"},
       .itemBuilder = [](const std::optional<QString>& s, bool, std::function<void()>) {
         return new QLabel(s.value_or("none"));
       },
       .allowNone = true,
       .look = {.style = "search"}});
  show(dropdown);
  dropdown.open();
  EXPECT_EQ(dropdown.visibleCaptions(), (QStringList{"none", "Ethiopia", "Kenya", "Eritrea"}));
  // All four captions contain an "e" in some case, so the list stays whole; "er" below is found in
  // Eritrea alone.
  dropdown.setSearchText("E");
  EXPECT_EQ(dropdown.visibleCaptions(), (QStringList{"none", "Ethiopia", "Kenya", "Eritrea"}));
  dropdown.setSearchText("er");
  EXPECT_EQ(dropdown.visibleCaptions(), (QStringList{"Eritrea"}));
  dropdown.close();
  // The text outlives the closed list and filters the new one from the start.
  dropdown.open();
  EXPECT_EQ(dropdown.searchText(), "er");
  EXPECT_EQ(dropdown.visibleCaptions(), (QStringList{"Eritrea"}));
}

TEST_F(DropdownTest, ListClosedByThePopupItselfLeavesNoRowsBehind) {
  AppDropdown<QString> dropdown({.items = {"Ethiopia", "Kenya"},
                                 .itemBuilder = [](const std::optional<QString>& s, bool, std::function<void()>) {
                                   return new QLabel(s.value_or("none"));
                                 },
                                 .look = {.style = "search"}});
  show(dropdown);
  dropdown.open();
  ASSERT_TRUE(dropdown.isOpen());
  // A click outside or Escape closes the list without going through the dropdown.
  auto* list = dropdown.findChild<QFrame*>("dropdownList");
  ASSERT_NE(list, nullptr);
  list->close();
  // Qt holds back deferred deletions until control returns to the event loop, which does not
  // happen inside a test, so they are sent explicitly. The check below makes sure the list is
  // really gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(dropdown.findChild<QFrame*>("dropdownList"), nullptr);
  EXPECT_FALSE(dropdown.isOpen());
  // With the list destroyed, a change of text has no rows to filter and must not reach for the old
  // ones. The text is still kept and applies at the next opening.
  dropdown.setSearchText("ke");
  EXPECT_TRUE(dropdown.visibleCaptions().isEmpty());
  dropdown.open();
  EXPECT_EQ(dropdown.visibleCaptions(), (QStringList{"Kenya"}));
}

TEST_F(DropdownTest, MeasuredListWidthStaysWithinItsBounds) {
  // The measured width is held between the two limits: 200 wide letters are cut to 400, and single
  // letters are raised to 150. A fixed width is used as given, and with neither setting the list
  // is 200 wide.
  AppDropdown<QString> longOnes({.items = {QString(200, 'W')}, .look = {.autoWidth = true, .minWidth = 150, .maxWidth = 400}});
  EXPECT_EQ(longOnes.listWidth(), 400);
  AppDropdown<QString> shortOnes({.items = {"a", "b"}, .look = {.autoWidth = true, .minWidth = 150, .maxWidth = 400}});
  EXPECT_EQ(shortOnes.listWidth(), 150);
  AppDropdown<QString> fixed({.items = {"a"}, .look = {.width = 260}});
  EXPECT_EQ(fixed.listWidth(), 260);
  AppDropdown<QString> unset({.items = {"a"}});
  EXPECT_EQ(unset.listWidth(), 200);
}

}  // namespace
}  // namespace tenvora::test

namespace tenvora::test {
namespace {

TEST_F(DropdownTest, SelectedBuilderViewFadesAndShrinksDuringAChange) {
  AppDropdown<int> dropdown({.items = {1, 2},
                             .value = 1,
                             .itemBuilder = yearRow(),
                             .selectedBuilder = [](const std::optional<int>& v) {
                               return new QLabel(v ? QString::number(*v) : QString("-"));
                             },
                             .useSelectedBuilder = true});
  show(dropdown);
  // The list has not been opened, so the label found is the view made by selectedBuilder.
  auto* shown = dropdown.findChild<QLabel*>();
  ASSERT_NE(shown, nullptr);
  auto* effect = dynamic_cast<FadeScaleEffect*>(shown->graphicsEffect());
  ASSERT_NE(effect, nullptr);
  // The first value has to finish fading in, or the effect would not start from 1.
  finishStep(dropdown);
  EXPECT_DOUBLE_EQ(effect->progress(), 1.0);
  dropdown.pick(2);
  // Stops 100 ms into the change instead of at its end, so the progress must lie strictly between
  // the two extremes.
  for (auto* animation : dropdown.findChildren<QVariantAnimation*>()) animation->setCurrentTime(100);
  EXPECT_LT(effect->progress(), 1.0);
  EXPECT_GT(effect->progress(), 0.0);
}

}  // namespace
}  // namespace tenvora::test
