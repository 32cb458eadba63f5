/*
 * Drives two text field formatters with the value before an edit and the value after it, then
 * compares the whole result, including caret and composing range. The amount formatter cleans and
 * regroups what was typed, while the bounded integer formatter keeps the old value when the new
 * one is not acceptable. The caret cases matter because inserted or removed commas shift positions
 * in the text.
 */
#include <gtest/gtest.h>

#include "core/calendar/format/AmountInputFormatter.h"
#include "core/calendar/format/BoundedIntegerInputFormatter.h"
#include "tests/support/CalendarScopes.h"

namespace tenvora {

// GoogleTest finds this by argument-dependent lookup, so it stays in the enclosing namespace
// rather than the unnamed one. It makes failures print readable values.
void PrintTo(const EditValue& v, std::ostream* os) {
  *os << '"' << v.text.toStdString() << "\" [" << v.selectionStart << "," << v.selectionEnd << "] composing ["
      << v.composingStart << "," << v.composingEnd << "]";
}

namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

struct Typed {
  const char* oldText;
  const char* newText;  // the caret is at its end unless caretAt is given
  const char* shown;
  int caretAt = -1;
  int expectedCaret = -1;  // -1: at the end of the shown text
};

// Foreign characters are dropped, not refused: "abc" after "a" gives an empty text rather than the
// old "a". A second decimal point does refuse the edit. Digits of other scripts become ASCII
// before grouping.
TEST(AmountInputFormatter, CleansGroupsAndRefuses) {
  const Typed cases[] = {
      {"123,456", "1234567", "1,234,567"},
      {"001", "0012.50", "12.50"},
      {"", ".5", "0.5"},
      {"12", "12.", "12."},
      {"12.5", "12.5.", "12.5"},  // a second "." is refused
      {"", "0", "0"},
      {"", "000", "0"},
      {"0", "00.", "0."},
      {"", "1.2345678", "1.2345678"},
      {"1,000", "1,0000", "10,000"},
      {"12", "12a", "12"},
      {"5", "", ""},
      {"a", "abc", ""},
      {"", "\u0661\u0662\u0663\u0664", "1,234"},        // Arabic-Indic
      {"", "\u06F5\u06F0\u06F0\u06F0", "5,000"},        // Extended Arabic-Indic
      {"", "\u096F\u0966\u0966\u0966\u0966", "90,000"},  // Devanagari
      {"", "\uFF12\uFF10\uFF10", "200"},                 // Fullwidth
      {"", "\u1369\u1368\u1368\u1368.\u136D", "1,000.5"},  // Ethiopic, U+1368 as zero
      {"", "$ 1 500", "1,500"},
  };
  AmountInputFormatter formatter;
  for (const auto& c : cases) {
    const EditValue shown =
        formatter.formatEditUpdate(EditValue::withCaretAtEnd(u(c.oldText)), EditValue::withCaretAtEnd(u(c.newText)));
    EXPECT_EQ(shown, EditValue::withCaretAtEnd(u(c.shown))) << c.newText;
  }
}

// The caret is placed by counting digits to its right. In "9|999" there are three, so in "9,999"
// it goes to 2, after the comma rather than before it.
TEST(AmountInputFormatter, KeepsTheDigitsRightOfTheCaret) {
  const Typed cases[] = {
      // "1,23|4" and a 5 typed there: "12,35|4".
      {"1,234", "1,2354", "12,354", 5, 5},
      // Deleting the "," before the 4 of "1,234" leaves the caret before the 4.
      {"1,234", "1234", "1,234", 1, 2},
      {"999", "9999", "9,999", 1, 2},
      {"1,234,567", "1,234,5678", "12,345,678", 9, 9},
      // A caret beyond the text is clamped to it.
      {"12", "123", "123", 10, 3},
      {"", "0012", "12", 2, 0},
  };
  AmountInputFormatter formatter;
  for (const auto& c : cases) {
    const EditValue shown = formatter.formatEditUpdate(EditValue::withCaretAtEnd(u(c.oldText)),
                                                       EditValue::withCaret(u(c.newText), c.caretAt));
    EXPECT_EQ(shown, EditValue::withCaret(u(c.shown), c.expectedCaret)) << c.newText << " caret " << c.caretAt;
  }
}

TEST(AmountInputFormatter, LeavesAnInputMethodComposing) {
  AmountInputFormatter formatter;
  // The caret is at 4 and the range 2 to 4 is still being composed. Rewriting the text now would
  // disturb the input method, so even the letters stay.
  const EditValue composing{u("12ab"), 4, 4, 2, 4};
  EXPECT_EQ(formatter.formatEditUpdate(EditValue::withCaretAtEnd(u("12")), composing), composing);
  // An empty range such as 3 to 3 does not count as composing, so the letters are removed.
  const EditValue emptyComposingRange{u("12ab"), 4, 4, 3, 3};
  EXPECT_EQ(formatter.formatEditUpdate(EditValue::withCaretAtEnd(u("12")), emptyComposingRange),
            EditValue::withCaretAtEnd(u("12")));
}

TEST(BoundedIntegerInputFormatter, AcceptsOneToTheMaximum) {
  struct Case {
    const char* newText;
    // The optional separates a refused edit from an accepted empty text.
    std::optional<const char*> shown;  // none: the old value stays
  };
  const Case cases[] = {
      {"12", "12"}, {"1", "1"},           {"07", "7"},          {"007", "7"},          {"13", std::nullopt},
      {"0", std::nullopt},                {"00", std::nullopt}, {"1a", std::nullopt},  {"-1", std::nullopt},
      {"\u0661\u0662", std::nullopt},     {"99999999999999999999999", std::nullopt},  {"", ""},
  };
  BoundedIntegerInputFormatter months(12);
  const EditValue old = EditValue::withCaretAtEnd(u("5"));
  for (const auto& c : cases) {
    // The selection is at 1 and not at the end of "12", so a result that merely moved the caret to
    // the end would be noticed.
    const EditValue typed{u(c.newText), 1, 1, -1, -1};
    const EditValue shown = months.formatEditUpdate(old, typed);
    if (!c.shown) {
      EXPECT_EQ(shown, old) << c.newText;
    } else if (u(*c.shown) == u(c.newText)) {
      EXPECT_EQ(shown, typed) << c.newText;  // accepted unchanged, selection included
    } else {
      // Removing leading zeros changes the text, so the caret is put at its end: "07" becomes "7"
      // with the caret at 1.
      EXPECT_EQ(shown, EditValue::withCaretAtEnd(u(*c.shown))) << c.newText;
    }
  }
  // The limit belongs to the instance and is itself allowed.
  EXPECT_EQ(BoundedIntegerInputFormatter(24).formatEditUpdate(old, EditValue::withCaretAtEnd(u("24"))).text, u("24"));
}

}  // namespace
}  // namespace tenvora
