/*
 * Tests CraftedTextField together with the TextController it listens to. Text enters either as key
 * presses on the inner line edit or through the controller, and each side must follow the other.
 * The tests then read what the field derives from that text: the hint, the unit, the floating
 * label, the error, and the number of times it went between empty and filled.
 */
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "core/ui/fields/CraftedTextField.h"
#include "core/ui/fields/TextController.h"
#include "core/l10n/Translate.h"
#include "core/ui/text/TextView.h"
#include "core/ui/widgets/SmallSpinner.h"
#include "tests/core/ui/UiFixture.h"

namespace tenvora {
namespace {

class CraftedTextFieldTest : public test::UiFixture {};

TEST_F(CraftedTextFieldTest, UnitFieldShowsItsHintOnlyWhileEmptyAndRedrawsOnlyOnFlips) {
  // Declared before the field, so it is destroyed after it. The field is handed only a pointer.
  TextController area;
  CraftedTextField field({.controller = &area, .hint = "Area", .suffixText = "sqm"});
  show(field);
  EXPECT_TRUE(field.unitShown());
  EXPECT_TRUE(field.overlayHintShown());
  EXPECT_TRUE(field.lineEdit()->placeholderText().isEmpty());  // the overlay draws the hint instead

  // Three key presses but one flip: only the first one takes the field from empty to filled.
  QTest::keyClicks(field.lineEdit(), "120");
  EXPECT_EQ(area.text(), "120");
  EXPECT_FALSE(field.overlayHintShown());
  EXPECT_TRUE(field.unitShown());
  EXPECT_EQ(field.hasTextFlips(), 1);

  // The text goes \"12\", \"1\", then empty. Only the last step flips, which brings the total to
  // 2.
  for (int i = 0; i < 3; ++i) QTest::keyClick(field.lineEdit(), Qt::Key_Backspace);
  EXPECT_TRUE(area.text().isEmpty());
  EXPECT_TRUE(field.overlayHintShown());
  EXPECT_EQ(field.hasTextFlips(), 2);
}

TEST_F(CraftedTextFieldTest, WithoutUnitTheHintIsThePlaceholder) {
  TextController name;
  CraftedTextField field({.controller = &name, .hint = "First name"});
  show(field);
  EXPECT_EQ(field.lineEdit()->placeholderText(), "First name");
  EXPECT_FALSE(field.unitShown());
  EXPECT_FALSE(field.overlayHintShown());
}

TEST_F(CraftedTextFieldTest, LoadingDimsIgnoresPointerShowsSpinnerAndHidesUnit) {
  TextController area;
  CraftedTextField field({.controller = &area, .hint = "Area", .suffixText = "sqm", .isLoading = true});
  show(field);
  EXPECT_FALSE(field.unitShown());
  EXPECT_TRUE(field.spinner()->isVisible());
  // Two separate guards: the attribute lets mouse events pass the line edit by, and NoFocus keeps
  // clicks and the Tab key from focusing it.
  EXPECT_TRUE(field.lineEdit()->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_EQ(field.lineEdit()->focusPolicy(), Qt::NoFocus);
  QTest::mouseClick(field.lineEdit(), Qt::LeftButton);
  EXPECT_FALSE(field.lineEdit()->hasFocus());

  field.setLoading(false);
  EXPECT_TRUE(field.unitShown());
  EXPECT_FALSE(field.spinner()->isVisible());
}

TEST_F(CraftedTextFieldTest, SwappedControllerMovesTheListener) {
  TextController first("a"), second;
  CraftedTextField field({.controller = &first, .hint = "Area", .suffixText = "m"});
  EXPECT_TRUE(field.hasText());
  field.setController(&second);
  EXPECT_FALSE(field.hasText());
  // Taken after the swap, because going from \"a\" to an empty controller may itself count as a
  // flip. From here on the number must hold.
  const int flips = field.hasTextFlips();
  // Clearing and refilling would be two flips if the field still listened to the old controller.
  first.setText("");
  first.setText("old");
  EXPECT_EQ(field.hasTextFlips(), flips);
  second.setText("new");
  EXPECT_TRUE(field.hasText());
  EXPECT_EQ(field.lineEdit()->text(), "new");
}

TEST_F(CraftedTextFieldTest, ValidatorMessageShowsUnderTheField) {
  TextController email;
  CraftedTextField field({.controller = &email,
                          .hint = "E-mail",
                          .validator = [](const QString& t) -> std::optional<QString> {
                            // No value means valid; a string is the message to show. The lambda
                            // spells out its return type because its two returns differ in type.
                            if (t.contains('@')) return std::nullopt;
                            return QString("Enter a valid e-mail");
                          }});
  show(field);
  EXPECT_FALSE(field.validate());
  EXPECT_EQ(field.errorText(), "Enter a valid e-mail");
  // Setting the text is followed by a second validate(), and the error is read only after that
  // call.
  email.setText("a@b.c");
  EXPECT_TRUE(field.validate());
  EXPECT_TRUE(field.errorText().isEmpty());
}


// The label names the field at all times: inside it while it is empty and unfocused, above it once it
// holds text or the focus, in the language of the moment.
TEST_F(CraftedTextFieldTest, TheLabelFloatsAboveAFilledOrFocusedField) {
  TextController first;
  CraftedTextField field({.controller = &first, .hint = "enterFirstName", .label = "firstName"});
  show(field);
  QApplication::setActiveWindow(field.window());  // focus counts only in the active window
  // Measured once with the label at rest, as the height that every case below must keep.
  const int height = field.sizeHint().height();
  struct Case {
    const char* name;
    QString text;
    bool focused;
    bool floats;
  };
  for (const Case& c : {Case{"empty", "", false, false}, Case{"focused", "", true, true},
                        Case{"filled", "Test", false, true}, Case{"filled and focused", "Test", true, true}}) {
    first.setText(c.text);
    // One field runs through all the cases, so focus left by the case before has to be cleared as
    // well as set.
    if (c.focused) field.lineEdit()->setFocus();
    else field.lineEdit()->clearFocus();
    EXPECT_EQ(field.labelFloats(), c.floats) << c.name;
    ASSERT_NE(field.floatingLabel(), nullptr);
    // isVisibleTo asks about the label's own visibility inside the field and does not depend on
    // the windows around it.
    EXPECT_EQ(field.floatingLabel()->isVisibleTo(&field), c.floats) << c.name;
    EXPECT_EQ(field.sizeHint().height(), height) << c.name;  // nothing moves when it rises
  }
  first.setText("");
  field.lineEdit()->clearFocus();
  // At rest the label, not the hint, takes the placeholder's place. The expected text is
  // translated here, so the check holds in whichever language is active.
  EXPECT_EQ(field.lineEdit()->placeholderText(), translate("firstName"));
  first.setText("Test");
  EXPECT_EQ(field.floatingLabel()->text(), translate("firstName"));
}

}  // namespace
}  // namespace tenvora
