#include "features/team/data/TeamMembersRemoteDataSource.h"
#include "features/team/presentation/TeamMembersBloc.h"
#include "features/team/presentation/pages/InviteMemberForm.h"
#include "features/team/presentation/pages/MemberCard.h"
#include "features/team/presentation/pages/TeamManagementPage.h"
#include "core/ui/fields/CraftedTextField.h"
#include "core/ui/text/TextView.h"
#include "tests/features/team/TeamFixture.h"

namespace tenvora::test {
namespace {

// Matches the whole text of a label. Visibility is taken relative to root, so a label hidden
// inside it does not count, whether or not root itself is on screen.
bool shows(QWidget* root, const QString& text) {
  for (auto* label : root->findChildren<QLabel*>())
    if (label->isVisibleTo(root) && label->text() == text) return true;
  return false;
}

std::shared_ptr<TeamMembersBloc> membersBloc(AppHarness& app);

TEST_F(TeamApp, LandlordInvitesAMemberAndRemovesItAfterTheConfirmation) {
  openTeamPageFromCatalogue();
  auto* page = app.page<TeamManagementPage>();
  // An ASSERT that fails in the helper returns from the helper alone, so the test needs its own
  // check before it uses the page.
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(app.waitFor([&] { return shows(page, "No team members yet"); }));
  EXPECT_TRUE(shows(page, "Tap the + button to invite your first team member."));

  press(page->addButton());
  ASSERT_TRUE(app.waitFor([] { return inTopRoute<InviteMemberForm>() != nullptr; }));
  auto* form = inTopRoute<InviteMemberForm>();
  form->submit();  // empty fields: the form's own rules refuse it
  EXPECT_FALSE(form->isSending());
  EXPECT_EQ(form->firstNameField()->errorText(), "Cannot be empty");
  EXPECT_EQ(form->emailField()->errorText(), "Please enter a valid email");
  // The blanks around the name and after the address are deliberate: the member must come back as
  // "Abebe" and the mail must be found under the address without the blank.
  QTest::keyClicks(form->firstNameField()->lineEdit(), "  Abebe ");
  QTest::keyClicks(form->lastNameField()->lineEdit(), "Kebede");
  QTest::keyClicks(form->emailField()->lineEdit(), "abebe@example.com ");
  press(form->sendButton());
  EXPECT_TRUE(form->isSending());
  form->submit();  // a second press while one runs sends nothing

  ASSERT_TRUE(app.waitFor([&] { return page->memberCards().size() == 1; }));
  EXPECT_EQ(inTopRoute<InviteMemberForm>(), nullptr);  // the sheet closed on the outcome
  ASSERT_TRUE(app.waitFor([] { return CraftedFlush::current() != nullptr; }));
  EXPECT_EQ(CraftedFlush::current()->title(), "Invitation sent successfully!");
  // A copy, because the card goes away with the removal while the name and userId are still needed
  // for the later steps.
  const UserModel member = page->memberCards().front()->member();
  EXPECT_EQ(member.firstName, "Abebe");
  EXPECT_EQ(member.role, UserRole::manager);
  EXPECT_EQ(member.createdBy, app.landlord().userId);
  const auto mail = app.backend().backend().lastMailBodyFor("abebe@example.com");
  ASSERT_TRUE(mail);
  EXPECT_NE(mail->find("type=invite"), std::string::npos);
  EXPECT_EQ(app.backend().backend().mail().size(), 1u);  // one invitation for the two presses

  // The same address again: the stand-in refuses it and the list stays.
  press(page->addButton());
  ASSERT_TRUE(app.waitFor([] { return inTopRoute<InviteMemberForm>() != nullptr; }));
  // The earlier pointer belonged to the sheet that has closed, so the form is looked up again in
  // the new one.
  form = inTopRoute<InviteMemberForm>();
  QTest::keyClicks(form->firstNameField()->lineEdit(), "Again");
  QTest::keyClicks(form->lastNameField()->lineEdit(), "Same");
  QTest::keyClicks(form->emailField()->lineEdit(), "abebe@example.com");
  press(form->sendButton());
  ASSERT_TRUE(app.waitFor([] { return inTopRoute<InviteMemberForm>() == nullptr; }));
  // Waits for the failure type, not just for a message, since the success message of the first
  // invitation may still be showing.
  ASSERT_TRUE(app.waitFor([] { return CraftedFlush::current() && CraftedFlush::current()->type() == SnackBarType::failure; }));
  EXPECT_EQ(CraftedFlush::current()->title(), "Exception: A user with this email already exists.");
  EXPECT_EQ(page->memberCards().size(), 1u);

  // Removal asks first; cancelling keeps the member.
  page->confirmRemoval(member);
  ASSERT_TRUE(app.waitFor([] { return inTopRoute<AppDialog>() != nullptr; }));
  EXPECT_EQ(inTopRoute<AppDialog>()->messageView()->text(),
            "Are you sure you want to remove Abebe Kebede from your team? This will revoke all of their property access.");
  press(inTopRoute<AppDialog>()->cancelButton());
  // inTopRoute() looks only at the topmost route, so null here means that the dialog's route has
  // gone.
  ASSERT_TRUE(app.waitFor([] { return inTopRoute<AppDialog>() == nullptr; }));
  EXPECT_EQ(page->memberCards().size(), 1u);

  page->confirmRemoval(member);
  ASSERT_TRUE(app.waitFor([] { return inTopRoute<AppDialog>() != nullptr; }));
  press(inTopRoute<AppDialog>()->confirmButton());
  ASSERT_TRUE(app.waitFor([&] { return shows(page, "No team members yet"); }));
  // Compared by title, because an earlier message may still be the current one when the list
  // empties.
  ASSERT_TRUE(app.waitFor([] { return CraftedFlush::current() && CraftedFlush::current()->title() == "Team member removed successfully."; }));

  // Removing a member who is already gone: the stand-in's answer, and no reload.
  membersBloc(app)->add(RemoveTeamMember{member.userId});
  ASSERT_TRUE(app.waitFor([&] { return std::holds_alternative<TeamActionFailure>(membersBloc(app)->state()); }));
  EXPECT_EQ(std::get<TeamActionFailure>(membersBloc(app)->state()).message, "Exception: Team member not found.");
}

std::shared_ptr<TeamMembersBloc> membersBloc(AppHarness& app) { return app.providers().get<TeamMembersBloc>(); }

TEST_F(TeamApp, AFailedLoadShowsTheErrorViewWhoseRetryLoadsAgain) {
  showCatalogue();
  // One answer of 503 is enough: the page's first load uses it up and the retry reaches the
  // working endpoint. Set before the catalogue had loaded, it could be spent there.
  app.backend().failNext("/rest/v1/users", local::FaultRule::Action::respond, 1, 503,
                         R"({"code":"503","message":"Service unavailable"})");
  openTeamPageFromCatalogue();
  // Turns null if the page is destroyed during the wait. The wait ends in that case as well, and
  // the next check then prints the path the application ended on.
  QPointer<TeamManagementPage> page = app.page<TeamManagementPage>();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(app.waitFor([&] { return !page || shows(page, "Failed to load team members"); }));
  ASSERT_TRUE(page) << app.path();
  // The error view is an AppDialog inside the page's body, not a route of its own, so inTopRoute()
  // is not the way to find it.
  auto* dialog = page->body()->findChild<AppDialog*>();
  ASSERT_NE(dialog, nullptr);
  press(dialog->confirmButton());  // "Retry"
  ASSERT_TRUE(app.waitFor([&] { return page && shows(page, "No team members yet"); }));
}

// The team page waits a short time for each answer, as the application does for its own limit.
class TeamAppShortWait : public TeamApp {
 protected:
  // The limit is registered from the beforeStart hook so that it is in place before the
  // application starts. At 400 ms it leaves ample room within the test's wait of 2500 ms.
  TeamAppShortWait()
      : TeamApp({.beforeStart = [](ServiceRegistry& r) {
          r.registerSingleton(std::make_shared<TeamRequestTimeout>(TeamRequestTimeout{std::chrono::milliseconds(400)}));
        }}) {}
};

TEST_F(TeamAppShortWait, AConnectionThatDropsOrFallsSilentFailsAsNoConnectionWithinTheLimit) {
  // Dropped: the connection closes under the request; silent: it stays open and never answers.
  showCatalogue();
  for (const auto action : {local::FaultRule::Action::drop, local::FaultRule::Action::hang}) {
    // Given -1 here in place of a count, the rule is taken away by clearFaults() below, so that
    // the next action starts without it.
    app.backend().failNext("/rest/v1/users", action, -1);
    openTeamPageFromCatalogue();
    QPointer<TeamManagementPage> page = app.page<TeamManagementPage>();
    ASSERT_NE(page, nullptr);
    // Well inside the test's wait, far below the application-wide time-out.
    ASSERT_TRUE(app.waitFor([&] { return !page || shows(page, "Failed to load team members"); }, 2500)) << int(action);
    ASSERT_TRUE(page);
    // Both ways of failing must end in the same text. A silent connection never reports an error
    // itself, so there it is the 400 ms limit that ends the request.
    EXPECT_TRUE(shows(page, "No internet connection. Could not fetch team members.")) << int(action);
    app.backend().backend().clearFaults();
    // Leaves the page, so that the next round opens a new one with a load of its own.
    app.pop();
    ASSERT_TRUE(app.settle());
  }
}

TEST_F(TeamApp, TheTeamPagesAreForLandlordsOnly) {
  // The account is created under this same landlord, so what is tested is the manager's role and
  // not membership of some other team.
  const auto manager = app.backend().staff("manager@example.com", app.landlord().userId);
  app.go("/home");
  ASSERT_TRUE(app.settle());
  ASSERT_TRUE(app.signIn(manager.email, manager.password));
  app.go("/team-management");
  ASSERT_TRUE(app.settle());
  EXPECT_EQ(app.path(), "/home");
  EXPECT_EQ(app.page<TeamManagementPage>(), nullptr);
}

}  // namespace
}  // namespace tenvora::test
