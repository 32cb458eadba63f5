#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "core/ui/fields/CraftedTextField.h"
#include "core/ui/fields/TextController.h"
#include "core/ui/widgets/SmallSpinner.h"
#include "tests/core/ui/UiFixture.h"

namespace tenvora {
namespace {

class CraftedTextFieldTest : public test::UiFixture {};

TEST_F(CraftedTextFieldTest, UnitFieldShowsItsHintOnlyWhileEmptyAndRedrawsOnlyOnFlips) {
  TextController area;
  CraftedTextField field({.controller = &area, .hint = "Area", .suffixText = "sqm"});
  show(field);
  EXPECT_TRUE(field.unitShown());
  EXPECT_TRUE(field.overlayHintShown());
  EXPECT_TRUE(field.lineEdit()->placeholderText().isEmpty());  // the overlay draws the hint instead

  QTest::keyClicks(field.lineEdit(), "120");
  EXPECT_EQ(area.text(), "120");
  EXPECT_FALSE(field.overlayHintShown());
  EXPECT_TRUE(field.unitShown());
  EXPECT_EQ(field.hasTextFlips(), 1);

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
  const int flips = field.hasTextFlips();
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
                            if (t.contains('@')) return std::nullopt;
                            return QString("Enter a valid e-mail");
                          }});
  show(field);
  EXPECT_FALSE(field.validate());
  EXPECT_EQ(field.errorText(), "Enter a valid e-mail");
  email.setText("a@b.c");
  EXPECT_TRUE(field.validate());
  EXPECT_TRUE(field.errorText().isEmpty());
}

}  // namespace
}  // namespace tenvora
