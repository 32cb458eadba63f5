/*
 * Checks the parts that the account pages are built from, each constructed directly, without a
 * page or a backend. Events are drained after a language switch or a show(), because texts and
 * geometry are read only once the widget has caught up. The layout cases then compare positions
 * inside the frame, while the others click a control and read the state it leaves.
 */
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "core/l10n/LocaleController.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/fields/TextController.h"
#include "core/ui/text/TextView.h"
#include "core/ui/fields/CraftedTextField.h"
#include "features/auth/presentation/widgets/AuthFields.h"
#include "features/auth/presentation/widgets/CompactTextButton.h"
#include "features/auth/presentation/widgets/CountryFlag.h"
#include "features/auth/presentation/widgets/IllustratedFormScaffold.h"
#include "features/auth/presentation/widgets/PasswordField.h"
#include "features/auth/presentation/widgets/TermsAgreementText.h"
#include "tests/features/auth_pages/PageFixture.h"

namespace tenvora::test {
namespace {

TEST(TermsAgreementText, MarkersBecomeLinksAndAMissingActionIsDisabled) {
  int privacy = 0;
  // Just one of the two markers gets an action, so one link is active and the other is not.
  TermsAgreementText text(TermsAgreementText::kDefaultKey, {{"privacyPolicy", [&] { ++privacy; }}});
  ASSERT_EQ(text.links().size(), 2);
  EXPECT_EQ(text.lead(), "By logging in or registering, you have read and agreed to our");
  EXPECT_EQ(text.tail(), "");
  EXPECT_EQ(text.links()[0]->label()->text(), translate("privacyPolicy"));
  EXPECT_TRUE(text.links()[0]->isActive());
  EXPECT_FALSE(text.links()[1]->isActive());  // "termsOfService" has no action
  text.links()[0]->click();
  // Clicking the link without an action must have no effect: the count stays at 1.
  text.links()[1]->click();
  EXPECT_EQ(privacy, 1);

  // The language changes while the widget is alive, so it has to split the new sentence again by
  // itself.
  runTask(LocaleController::instance().switchLocale(AppLocale::am));
  drainEvents();
  EXPECT_FALSE(text.tail().isEmpty());  // the Amharic sentence ends after its links
  runTask(LocaleController::instance().switchLocale(AppLocale::en));

  // This key has no translation and comes back as its own text. Without markers the whole of it is
  // the lead and no links are made.
  TermsAgreementText plain("aSentenceWithoutMarkers", {});
  EXPECT_TRUE(plain.links().isEmpty());
  EXPECT_EQ(plain.lead(), "aSentenceWithoutMarkers");
}

// The form sat at the bottom of a desktop window too, leaving its top half empty.
TEST(IllustratedFormScaffold, BottomOfANarrowWindowCentredFrom600Wide) {
  // 599 and 600 lie on either side of the switch; the other two widths show that it holds further
  // out.
  const struct {
    QSize size;
    bool centred;
  } cases[] = {{{480, 900}, false}, {{599, 900}, false}, {{600, 900}, true}, {{1280, 900}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size.width());
    IllustratedFormScaffold frame({.titleKey = "signIn", .fields = {new QLineEdit}});
    // Lets show() run the layout without a window appearing on the screen.
    frame.setAttribute(Qt::WA_DontShowOnScreen);
    frame.resize(c.size);
    frame.show();
    drainEvents();
    // The content is nested inside the frame, so its origin is mapped to the frame's coordinates
    // before it is compared with the window height.
    const QRect content(frame.content()->mapTo(&frame, QPoint(0, 0)), frame.content()->size());
    // Keeps the two placements apart. Content lower than 450 of 900 that ends near 900 has its
    // centre below about 667, far outside the 40 pixels allowed around 450.
    ASSERT_LT(content.height(), c.size.height() / 2);
    if (c.centred) {
      EXPECT_NEAR(content.center().y(), c.size.height() / 2, 40);
    } else {
      EXPECT_NEAR(content.bottom(), c.size.height(), 8);
    }
  }
}

TEST(IllustratedFormScaffold, BackOnlyForAPushedPageAndTheEndInView) {
  for (bool pushed : {false, true}) {
    int backs = 0;
    QList<QWidget*> fields;
    // Twelve fields of 60 make 720 pixels, more than the 500 of the window, so the form has to
    // scroll.
    for (int i = 0; i < 12; ++i) {
      auto* field = new QWidget;
      field->setFixedHeight(60);
      fields << field;
    }
    // The back button is governed by a callback, so the same form is built once as a first page
    // and once as a pushed one.
    IllustratedFormScaffold frame({.titleKey = "welcomeBack",
                                   .fields = fields,
                                   .showBack = [pushed] { return pushed; },
                                   .onBack = [&] { ++backs; }});
    frame.resize(400, 500);
    frame.show();
    drainEvents();
    EXPECT_EQ(frame.backButton()->isVisible(), pushed);
    if (pushed) {
      QTest::mouseClick(frame.backButton(), Qt::LeftButton);
      EXPECT_EQ(backs, 1);
    }
    QScrollBar* bar = frame.scrollArea()->verticalScrollBar();
    // Without a scroll range the next check would pass trivially, as 0 equals 0.
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(frame.scrolledToEnd(), 1);
  }
}

TEST(PasswordInput, TheToggleShowsAndHidesTheText) {
  TextController text;
  PasswordInput input(&text, "enterPassword", {});
  // The text starts hidden. The toggle changes the echo mode of the line edit, and field and
  // toggle have to agree after each click.
  EXPECT_EQ(input.field()->lineEdit()->echoMode(), QLineEdit::Password);
  input.toggle()->click();
  EXPECT_EQ(input.field()->lineEdit()->echoMode(), QLineEdit::Normal);
  EXPECT_FALSE(input.toggle()->isObscured());
  input.toggle()->click();
  EXPECT_TRUE(input.isObscured());
  EXPECT_DOUBLE_EQ(input.toggle()->iconSize(), 19.2);
}

TEST(CountryFlag, ARegionalIndicatorPairPerCodeAndTheCodeBoxOtherwise) {
  // Each letter is its distance from A added to U+1F1E6: E is 4 further, U+1F1EA, and T is 19
  // further, U+1F1F9. Lower case gives the same result, as "ke" shows.
  EXPECT_EQ(flagEmoji("ET"), QString::fromUtf8("\U0001F1EA\U0001F1F9"));
  EXPECT_EQ(flagEmoji("ke"), QString::fromUtf8("\U0001F1F0\U0001F1EA"));
  // A digit or a third letter yields an empty string rather than half a flag.
  EXPECT_TRUE(flagEmoji("E1").isEmpty());
  EXPECT_TRUE(flagEmoji("ETH").isEmpty());
  CountryFlagView unknown("E1", 20, 28);
  EXPECT_FALSE(unknown.drawsPicture());
  CountryFlagView ethiopia("ET", 20, 28);
  // Whether flags can be drawn depends on the machine, so the expectation follows
  // emojiFlagsAvailable() and is not fixed to true.
  EXPECT_EQ(ethiopia.drawsPicture(), emojiFlagsAvailable());
}

}  // namespace
}  // namespace tenvora::test
