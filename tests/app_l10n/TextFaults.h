#pragma once
#include <QString>
#include <QStringList>

#include "core/foundation/Enums.h"

class QWidget;

namespace tenvora::test {

// Every text the widget and what stands inside it show: what their paint events draw (labels,
// buttons, hints, the kit's painted texts), the contents of scrolled areas, and tooltips.
QStringList shownTexts(QWidget* root);

// What a user may see that the text tables do not carry: data a test typed or seeded, and texts the
// screens keep in English by design. Texts are matched whole or as part of a longer text.
struct AllowedTexts {
  QStringList userData{};
  bool englishPage = false;  // a page whose texts stay English in both languages
  QStringList elidableKeys{};  // texts longer than their field may be by design (a one-sentence search hint)
};

// The faults of shown texts in a language: a raw key, Latin in Amharic (outside user data, currency
// codes and the texts kept English), Ethiopic in English (outside language names), an elided text.
// Each entry reads "<fault>: <text>".
QStringList textFaults(const QStringList& texts, AppLocale locale, const AllowedTexts& allowed);

// The texts the screens keep in English in both languages (KeptEnglish.cpp).
const QStringList& keptEnglishTexts();

}  // namespace tenvora::test
