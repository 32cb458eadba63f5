/*
 * Checks how LocaleController changes language. English is there from the start, while the Amharic
 * table is built on first use through the event loop, so setLocale returns before that first
 * change has happened. switchLocale gives a task that the tests run to its end. Listeners hear of
 * a language only when the active one really changes, and the tests drain the loop before they
 * read what was heard.
 */
#include <gtest/gtest.h>

#include "tests/core/l10n/PrintQString.h"

#include <vector>

#include "core/l10n/LocaleController.h"
#include "tests/support/EventLoop.h"

using namespace tenvora;

namespace {

// The callback captures this, so a Recorder must stay where it was built. seen is declared before
// subscription so that it exists before the callback can run and outlives the subscription on
// destruction.
struct Recorder {
  explicit Recorder(LocaleController& c)
      : subscription(c.onLanguageChanged([this](const AppLocale& l) { seen.push_back(l); })) {}
  std::vector<AppLocale> seen;
  Subscription subscription;
};

TEST(LocaleController, StartsInEnglishWithOnlyTheEnglishTable) {
  LocaleController c;
  EXPECT_EQ(c.locale(), AppLocale::en);
  EXPECT_TRUE(c.hasTable(AppLocale::en));
  EXPECT_FALSE(c.hasTable(AppLocale::am));
  EXPECT_EQ(c.currentTable().locale(), AppLocale::en);
  EXPECT_EQ(c.currentTable().appTitle(), "Rent");
  EXPECT_EQ(c.catalog().supportedLocales, (std::vector<AppLocale>{AppLocale::en, AppLocale::am}));
}

TEST(LocaleController, PublishesOncePerRealChange) {
  LocaleController c;
  Recorder r(c);
  test::runTask(c.switchLocale(AppLocale::am));
  // Already the active language, so nothing more is published.
  test::runTask(c.switchLocale(AppLocale::am));
  test::drainEvents();
  EXPECT_EQ(r.seen, std::vector<AppLocale>{AppLocale::am});
  test::runTask(c.switchLocale(AppLocale::en));
  test::runTask(c.switchLocale(AppLocale::en));
  test::drainEvents();
  EXPECT_EQ(r.seen, (std::vector<AppLocale>{AppLocale::am, AppLocale::en}));
}

TEST(LocaleController, EnglishServesUntilTheFirstAmharicTableIsBuilt) {
  LocaleController c;
  c.setLocale(AppLocale::am);
  EXPECT_TRUE(c.isLoading(AppLocale::am));
  // The active language stays English while loading, so locale() and currentTable() agree at each
  // moment.
  EXPECT_EQ(c.locale(), AppLocale::en);
  EXPECT_EQ(c.currentTable().locale(), AppLocale::en);
  c.setLocale(AppLocale::am);  // no second build while the first runs
  test::drainEvents();
  EXPECT_FALSE(c.isLoading(AppLocale::am));
  EXPECT_EQ(c.locale(), AppLocale::am);
  EXPECT_EQ(c.currentTable().locale(), AppLocale::am);
}

TEST(LocaleController, LaterSwitchesAreImmediate) {
  LocaleController c;
  test::runTask(c.switchLocale(AppLocale::am));
  c.setLocale(AppLocale::en);
  EXPECT_EQ(c.locale(), AppLocale::en);
  c.setLocale(AppLocale::am);
  EXPECT_EQ(c.locale(), AppLocale::am);  // the kept table, without a turn of the event loop
  EXPECT_FALSE(c.isLoading(AppLocale::am));
}

TEST(LocaleController, ASwitchMadeWhileLoadingWins) {
  LocaleController c;
  Recorder r(c);
  c.setLocale(AppLocale::am);
  c.setLocale(AppLocale::en);
  test::drainEvents();
  EXPECT_EQ(c.locale(), AppLocale::en);
  // The build is not thrown away when the user switches back: the table is kept for later, but the
  // language never left English, so nothing is published.
  EXPECT_TRUE(c.hasTable(AppLocale::am));
  EXPECT_TRUE(r.seen.empty());
}

}  // namespace

TEST(AppLocales, CodesAreTheLanguageCodeAlone) {
  EXPECT_EQ(appLocaleCode(AppLocale::en), "en");
  EXPECT_EQ(appLocaleCode(AppLocale::am), "am");
  EXPECT_EQ(toolkitLocale(AppLocale::am).language(), QLocale::Amharic);
  EXPECT_EQ(toolkitLocale(AppLocale::en).language(), QLocale::English);
}
