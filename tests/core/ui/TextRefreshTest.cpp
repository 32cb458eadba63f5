#include "tests/core/ui/UiFixture.h"

#include "core/calendar/CalendarMode.h"
#include "core/l10n/LocaleController.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/cards/SectionCard.h"
#include "core/ui/ledger/LedgerStatusViews.h"
#include "core/ui/text/TextRefresh.h"
#include "core/ui/text/TextView.h"
#include "core/ui/text/UiText.h"

using namespace tenvora;

namespace {

class TextRefresh : public test::UiFixture {
 protected:
  void TearDown() override {
    setEthiopianCalendarEnabled(false);
    test::runTask(LocaleController::instance().switchLocale(AppLocale::en));
    test::UiFixture::TearDown();
  }
  // What each refresh saw: the language's text of "settings" and the calendar.
  QStringList seen;
  Subscription listen() {
    return onUiTextsChanged([this] { seen << uiText("settings") + (ethiopianCalendarEnabled() ? " EC" : " GC"); });
  }
};

// A change of language, of calendar or of both in one turn gives one refresh, and the refresh
// already reads the new table, also while that table was loading for the first time.
TEST_F(TextRefresh, OneRefreshPerChangeAfterTheNewTableIsCurrent) {
  const auto subscription = listen();
  // Each test runs in its own process: this is the first Amharic load.
  LocaleController::instance().setLocale(AppLocale::am);
  setEthiopianCalendarEnabled(true);
  ASSERT_TRUE(test::waitUntil([&] { return !seen.isEmpty(); }));
  test::drainEvents();
  EXPECT_EQ(seen, QStringList{QString::fromUtf8("ቅንብሮች EC")});

  struct Case {
    std::vector<AppLocale> switches;
    std::optional<bool> calendar;
    QString expected;
  };
  const Case cases[] = {
      {{AppLocale::en}, std::nullopt, "Settings EC"},
      {{}, false, "Settings GC"},
      {{AppLocale::am, AppLocale::en, AppLocale::am}, true, QString::fromUtf8("ቅንብሮች EC")},  // the last wins
  };
  for (const Case& c : cases) {
    seen.clear();
    for (AppLocale l : c.switches) LocaleController::instance().setLocale(l);
    if (c.calendar) setEthiopianCalendarEnabled(*c.calendar);
    test::drainEvents();
    EXPECT_EQ(seen, QStringList{c.expected});
  }
  // Nothing changed, nothing told.
  seen.clear();
  setEthiopianCalendarEnabled(true);
  LocaleController::instance().setLocale(AppLocale::am);
  test::drainEvents();
  EXPECT_TRUE(seen.isEmpty());
}

// Texts given by key or text function follow; plain texts and user data stay as given.
TEST_F(TextRefresh, KitTextsByKeyAndFunctionFollowTheSwitch) {
  QWidget host;
  auto* label = new TextView(&host);
  label->setTextKey("settings");
  auto* composed = newTextView(UiString([] { return QString::number(1) + ' ' + uiText("payment"); }), QFont(),
                               [] { return QColor(Qt::black); }, &host);
  auto* plain = newTextView(UiString::plain("settings"), QFont(), [] { return QColor(Qt::black); }, &host);
  auto* button = new CraftedButton({.label = "edit", .tooltip = "signOut"}, &host);
  auto* error = new LedgerErrorView("Timed out", {}, &host);
  show(host);
  EXPECT_EQ(label->text(), "Settings");
  EXPECT_EQ(composed->text(), "1 Payment");
  EXPECT_EQ(error->textView()->text(), "Error: Timed out");

  test::runTask(LocaleController::instance().switchLocale(AppLocale::am));
  test::drainEvents();
  EXPECT_EQ(label->text(), QString::fromUtf8("ቅንብሮች"));
  EXPECT_EQ(composed->text(), "1 " + uiText("payment"));
  EXPECT_EQ(plain->text(), "settings");
  EXPECT_EQ(button->labelView()->text(), uiText("edit"));
  EXPECT_EQ(button->toolTip(), uiText("signOut"));
  // The Amharic "error" text has no place for the message; the view's own key keeps it.
  EXPECT_EQ(error->textView()->text(), QString::fromUtf8("ስህተት: Timed out"));
}

}  // namespace
