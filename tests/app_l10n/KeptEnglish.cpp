#include "tests/app_l10n/TextFaults.h"

namespace tenvora::test {

// Each of these is English on the screens in both languages, as the screens state them.
const QStringList& keptEnglishTexts() {
  static const QStringList texts = {
      // Tooltips.
      QStringLiteral("Back"),
      QStringLiteral("Switch Language"),
      QStringLiteral("Toggle password visibility"),
      // Titles and buttons of the account screens.
      QStringLiteral("Reset Password"),
      QStringLiteral("Edit Profile"),
      QStringLiteral("Save Changes"),
      QStringLiteral("Phone Number"),
      // The theme names.
      QStringLiteral("System"),
      QStringLiteral("Light"),
      QStringLiteral("Dark"),
      // The personal-information form's country picker.
      QStringLiteral("Select your country"),
      QStringLiteral("Country"),
      QStringLiteral("N/A"),
      // Property types and team roles where they are shown as stored.
      QStringLiteral("site"),
      QStringLiteral("building"),
      QStringLiteral("floor"),
      QStringLiteral("room"),
      QStringLiteral("landlord"),
      QStringLiteral("manager"),
      QStringLiteral("assistant"),
      QStringLiteral("Unknown"),
      // The ledger tour.
      QStringLiteral("This section shows the contract details and summary"),
      QStringLiteral("Here you can record payments and manage the contract"),
      QStringLiteral("This table lists all the payments made"),
      // The hint of the searchable dropdown.
      QStringLiteral("Search..."),
      // The tax PDF's fixed parts, and a taxpayer text that passes the lookup unchanged.
      QStringLiteral("Disclaimer:"),
      QStringLiteral("This report is generated based on the data entered and the tax configuration selected. It is "
                     "for estimation purposes only and does not constitute official financial or legal advice. "
                     "Please consult with a certified tax professional for official filing."),
      QStringLiteral("Tax Jurisdiction: "),
      QStringLiteral("Over "),
      QStringLiteral("Individual (Custom Brackets)"),
  };
  return texts;
}

}  // namespace tenvora::test
