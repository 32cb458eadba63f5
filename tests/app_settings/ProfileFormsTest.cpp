/*
 * Tests the two forms that edit a user's profile: the sheet opened from the settings tab and the
 * page reached by its route. Both are driven through their fields and submit, and results are read
 * from the backend's users table as well as from the widgets. The sheet takes a bare number and
 * joins it to the chosen country's dial code, while the page stores the phone as typed apart from
 * outer spaces. Saving is asynchronous, so each check of a stored value follows a wait, and
 * injected backend failures must leave the form open with its input.
 */
#include <gtest/gtest.h>

#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/fields/CraftedTextField.h"
#include "core/ui/messages/CraftedFlush.h"
#include "core/ui/theme/NeutralColors.h"
#include "features/auth/presentation/AuthBloc.h"
#include "features/profile/presentation/pages/EditProfilePage.h"
#include "features/profile/presentation/pages/PersonalInfoSheet.h"
#include "features/profile/presentation/pages/ProfileValidators.h"
#include "core/ui/text/TextView.h"
#include "core/ui/fields/CraftedTextField.h"
#include "tests/app_settings/SettingsWorld.h"

namespace tenvora::test {
namespace {

// Reads the table on the backend's side, so a match shows that the save arrived there and not only
// in the client's state. Gives a null Json when no row has the id.
Json usersRow(SettingsWorld& w, const std::string& userId) {
  for (const Json& row : w.app.backend().backend().adminRows("users"))
    if (row["user_id"] == userId) return row;
  return Json();
}

// Goes the user's way, through the settings tab's edit button. Returns null if the tab or a route
// is missing; the sheet belongs to its route, so the pointer ends with it.
PersonalInfoSheet* openPersonalInfo(SettingsWorld& w) {
  SettingsPage* page = w.settingsTab();
  if (!page) return nullptr;
  tap(page->editProfileButton());
  w.frame();
  return ModalRoute::topmost() ? ModalRoute::topmost()->findChild<PersonalInfoSheet*>() : nullptr;
}

// Outer spaces are trimmed before both checks: "   " counts as empty and " 912345 " passes. With
// digitsOnly, an inner space or a plus is refused, so "+251912" fails; without it, "+251 912"
// passes.
TEST(ProfileValidators, MessagesOfBothForms) {
  struct Case {
    QString phone;
    bool digitsOnly;
    std::optional<QString> message;
  };
  for (const Case& c : std::vector<Case>{{"", true, "Phone number cannot be empty"},
                                         {"   ", false, "Phone number cannot be empty"},
                                         {"912 345", true, "Please enter a valid phone number"},
                                         {" 912345 ", true, std::nullopt},
                                         {"+251 912", false, std::nullopt},
                                         {"+251912", true, "Please enter a valid phone number"}})
    EXPECT_EQ(validateProfilePhone(c.phone, c.digitsOnly), c.message) << c.phone.toStdString();
  EXPECT_EQ(validateFirstName("  "), QString("First name cannot be empty"));
  EXPECT_EQ(validateLastName(""), QString("Last name cannot be empty"));
  EXPECT_EQ(validateFirstName(" A "), std::nullopt);
}

TEST(PersonalInfoSheet, SavesTheUsersRowWithTheDialCodeAndThenMovesTheSettingsCountry) {
  SettingsWorld w;
  ASSERT_TRUE(w.asLandlord());
  const std::string id = w.app.landlord().userId;
  // Taken before the edit, to prove later that the save leaves role and creator alone.
  const Json before = usersRow(w, id);
  PersonalInfoSheet* sheet = openPersonalInfo(w);
  ASSERT_NE(sheet, nullptr);
  PersonalInfoForm* form = sheet->form();
  // The stored first name may be null, in which case the field must start empty.
  EXPECT_EQ(form->firstName().text(), QString::fromStdString(before["first_name"].is_string() ? before["first_name"].get<std::string>() : ""));

  form->firstName().setText("  Abebe ");
  form->lastName().setText("Kebede");
  auto& countries = *w.app.registry().get<CountryCurrencyService>();
  form->selectCountry(countries.countryByCode("KE"));
  EXPECT_EQ(w.now().selectedCountryCode, "ET");  // a pick alone changes no settings
  form->phone().setText("712 345");
  w.frame();
  form->submit();
  // The inner space in "712 345" stops the save on the client, so the sheet stays open for the
  // second attempt.
  EXPECT_EQ(form->phoneField()->errorText(), "Please enter a valid phone number");
  form->phone().setText(" 712345678 ");
  form->submit();
  // The name typed with spaces around it must be stored trimmed.
  ASSERT_TRUE(w.app.waitFor([&] { return usersRow(w, id)["first_name"] == "Abebe"; }));
  const Json after = usersRow(w, id);
  // The trimmed "712345678" with the +254 of the picked country KE in front.
  EXPECT_EQ(after["phone"], "+254712345678");
  EXPECT_EQ(after["country_code"], "KE");
  EXPECT_EQ(after["role"], before["role"]);
  EXPECT_EQ(after["created_by"], before["created_by"]);
  // The settings follow in a later step than the row, so they need a wait of their own.
  ASSERT_TRUE(w.app.waitFor([&] { return w.now().selectedCountryCode == "KE"; }));
  EXPECT_EQ(w.now().baseCurrencyCode, "KES");  // no stored amounts: the base follows
  ASSERT_TRUE(w.app.waitFor([] { return ModalRoute::topmost() == nullptr; }));
  ASSERT_NE(CraftedFlush::current(), nullptr);
  EXPECT_EQ(CraftedFlush::current()->title(), "Profile updated successfully!");

  // Opened again, once the session holds the stored user: the phone shows without its dial code.
  ASSERT_TRUE(w.app.waitFor([&] {
    const auto* s = std::get_if<AuthSuccess>(&w.app.authBloc()->state());
    return s && s->user.phone == "+254712345678";
  }));
  // The first sheet went away with its route, so the pointer has to be fetched anew.
  sheet = openPersonalInfo(w);
  ASSERT_NE(sheet, nullptr);
  // The reverse of the save: "+254712345678" loses the dial code of KE, so saving again would not
  // add it twice.
  EXPECT_EQ(sheet->form()->phone().text(), "712345678");
  EXPECT_EQ(sheet->form()->selectedCountry().code, "KE");
}

TEST(PersonalInfoSheet, ABackendFailureKeepsTheSheetAndWhatWasTyped) {
  SettingsWorld w;
  ASSERT_TRUE(w.asLandlord());
  PersonalInfoSheet* sheet = openPersonalInfo(w);
  ASSERT_NE(sheet, nullptr);
  // Set once the sheet is open and just before submitting, so that the save is the request that
  // meets the 503.
  w.app.backend().failNext("/rest/v1/users", local::FaultRule::Action::respond, -1, 503);
  sheet->form()->firstName().setText("Changed");
  sheet->form()->phone().setText("911223344");
  sheet->form()->submit();
  ASSERT_TRUE(w.app.waitFor([] { return CraftedFlush::current() && CraftedFlush::current()->type() == SnackBarType::failure; }));
  EXPECT_TRUE(CraftedFlush::current()->title().startsWith("Failed to update profile: "));
  EXPECT_NE(ModalRoute::topmost(), nullptr);
  EXPECT_EQ(sheet->form()->firstName().text(), "Changed");
  // The button must be usable again after the failure, so the user can retry with the same input.
  EXPECT_TRUE(sheet->form()->saveButton()->isActive());
}

TEST(EditProfilePage, ReachedByItsRouteSavesThePhoneAsTypedAndKeepsTheCountry) {
  SettingsWorld w;
  ASSERT_TRUE(w.asManager());
  // Gives the manager a country whose dial code differs from the +251 typed below, so a prefix
  // added by the form would show in the stored phone.
  w.app.backend().backend().adminUpdate("users", w.manager.userId, Json{{"country_code", "KE"}});
  w.app.push("/edit-profile");
  w.frame();
  auto* page = w.app.page<EditProfilePage>();
  ASSERT_NE(page, nullptr);
  // The stored names fill the fields; each keeps its label above it, so it is clear which is which.
  for (CraftedTextField* field : {page->firstNameField(), page->lastNameField()}) {
    // An empty field may show its label inside, so only filled fields are checked.
    if (field->hasText()) {
      EXPECT_TRUE(field->labelFloats());
      ASSERT_NE(field->floatingLabel(), nullptr);
      EXPECT_TRUE(field->floatingLabel()->isVisibleTo(page));
    }
  }
  EXPECT_EQ(page->firstNameField()->floatingLabel()->text(), "First Name");
  page->phone().setText(" +251 911 22 ");
  page->lastName().setText("");
  page->submit();
  // The empty last name blocks the first submit; only the second one, with "Alemu", reaches the
  // backend.
  EXPECT_EQ(page->lastNameField()->errorText(), "Last name cannot be empty");
  page->lastName().setText("Alemu");
  page->submit();
  ASSERT_TRUE(w.app.waitFor([&] { return usersRow(w, w.manager.userId)["last_name"] == "Alemu"; }));
  const Json row = usersRow(w, w.manager.userId);
  // Only the outer spaces are gone: the inner ones stay, and no dial code is put in front.
  EXPECT_EQ(row["phone"], "+251 911 22");
  EXPECT_EQ(row["role"], "manager");
  // The page closes itself after a successful save, which the failure case below must not do.
  ASSERT_TRUE(w.app.waitFor([&] { return w.app.path() != "/edit-profile"; }));

  // A failure keeps the page.
  w.app.push("/edit-profile");
  w.frame();
  // The second push shows a new page, so the earlier pointer must not be reused.
  page = w.app.page<EditProfilePage>();
  ASSERT_NE(page, nullptr);
  w.app.backend().failNext("/rest/v1/users", local::FaultRule::Action::respond, -1, 500);
  page->firstName().setText("Kept");
  page->lastName().setText("Alemu");
  // Short, but valid for this form, so the submit gets past validation and meets the injected
  // failure.
  page->phone().setText("0911");
  page->submit();
  ASSERT_TRUE(w.app.waitFor([] { return CraftedFlush::current() && CraftedFlush::current()->type() == SnackBarType::failure; }));
  EXPECT_EQ(w.app.path(), "/edit-profile");
  EXPECT_EQ(page->firstName().text(), "Kept");
}

TEST(ProfileForms, Render) {
  SettingsWorld w({420, 900});
  ASSERT_TRUE(w.asLandlord());
  w.inEveryLook([&](bool light, AppLocale locale) {
    ProfileFormDeps deps;
    // A factory rather than an instance, so a form can ask for its bloc when it needs one. It
    // captures the world by reference, which outlives the forms built here.
    deps.newUserBloc = [&] { return w.app.registry().get<UserBloc>(); };
    deps.auth = w.app.providers().lazy<AuthBloc>();
    deps.countries = w.app.registry().get<CountryCurrencyService>();
    std::unique_ptr<QWidget> sheet(new PersonalInfoSheet(deps));
    // The sheet is drawn at its natural height, which can differ between looks as the texts change
    // with the language; the page below has a fixed height.
    sheet->resize(420, sheet->sizeHint().height());
    renderToPng(sheet.get(), renderName("personal-info", light, locale), pageBackgroundColor());
    std::unique_ptr<QWidget> page(new EditProfilePage(deps, {}, true));
    page->resize(420, 700);
    renderToPng(page.get(), renderName("edit-profile", light, locale), pageBackgroundColor());
  });
}

}  // namespace
}  // namespace tenvora::test
