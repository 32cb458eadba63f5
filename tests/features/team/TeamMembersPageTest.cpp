/*
 * Tests the team page and its bloc without the application or a backend, with a scripted
 * repository standing behind the real use cases. The test sets the answers in ScriptedTeam,
 * triggers a load, a removal or an invitation, and runs the event loop until the page or the
 * recorded states show the outcome. The script is read at the moment of each call, so it has to be
 * changed before the action that should meet it. The load counter and the invited list show which
 * calls got through.
 */
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/buttons/CraftedButton.h"
#include "features/auth/domain/UserSession.h"
#include "features/team/presentation/TeamMembersBloc.h"
#include "features/team/presentation/pages/MemberCard.h"
#include "features/team/presentation/pages/TeamManagementPage.h"
#include "tests/support/EventLoop.h"

namespace tenvora::test {
namespace {

// A team backend whose answers the test chooses.
class ScriptedTeam final : public TeamMembersRepository {
 public:
  QCoro::Task<Result<std::vector<UserModel>>> getTeamMembers() override {
    // Counted before the failure check, so that failed loads count too.
    ++loads;
    if (loadFailure) co_return *loadFailure;
    co_return std::vector{members};  // a copy: a named member would be moved out on the first call
  }
  QCoro::Task<VoidResult> inviteTeamMember(std::string email, std::string, std::string, UserRole) override {
    invited.push_back(email);
    co_return VoidResult{};
  }
  // Leaves members as it is even on success: a reload after a removal returns the same list unless
  // the test changes it.
  QCoro::Task<VoidResult> removeTeamMember(std::string) override {
    if (removeFailure) co_return *removeFailure;
    co_return VoidResult{};
  }
  std::vector<UserModel> members;
  std::optional<Failure> loadFailure;
  std::optional<Failure> removeFailure;
  std::vector<std::string> invited;
  int loads = 0;
};

UserModel scriptedMember(std::string id, std::string first, std::string last, std::optional<std::string> email) {
  UserModel m;
  m.userId = std::move(id);
  m.firstName = std::move(first);
  m.lastName = std::move(last);
  m.email = std::move(email);
  m.role = UserRole::manager;
  return m;
}

// Looks for a label with exactly this text that is not hidden within root.
bool showsLabel(QWidget* root, const QString& text) {
  for (auto* label : root->findChildren<QLabel*>())
    if (label->isVisibleTo(root) && label->text() == text) return true;
  return false;
}

// The bloc is built from team and session, so both are declared before it. Tests keep using them
// to change answers or sign the user out while the bloc is running.
struct MembersFixture {
  std::shared_ptr<ScriptedTeam> team = std::make_shared<ScriptedTeam>();
  std::shared_ptr<UserSession> session = std::make_shared<UserSession>(scriptedMember("landlord", "L", "L", "l@x"));
  std::shared_ptr<TeamMembersBloc> bloc = std::make_shared<TeamMembersBloc>(
      TeamMemberUseCases{std::make_shared<GetTeamMembersUseCase>(team), std::make_shared<InviteTeamMemberUseCase>(team),
                         std::make_shared<RemoveTeamMemberUseCase>(team)},
      session);
};

TEST(TeamMembersPage, ErrorViewRetriesAndCardsFollowTheRemoval) {
  MembersFixture f;
  // Scripted before the page exists, because the page asks for its members without an event from
  // the test.
  f.team->loadFailure = Failure::network("No internet connection. Could not fetch team members.");
  // Declared after the fixture and so destroyed before it, while the bloc is still there.
  TeamManagementPage page(f.bloc, {});
  page.resize(420, 700);
  page.show();
  ASSERT_TRUE(waitUntil([&] { return showsLabel(&page, "Failed to load team members"); }));
  EXPECT_TRUE(showsLabel(&page, "No internet connection. Could not fetch team members."));

  // Both the failure and the list are changed before Retry is pressed, since that press starts the
  // second load.
  f.team->loadFailure.reset();
  f.team->members = {scriptedMember("m1", "Abebe", "Kebede", "a@x"), scriptedMember("m2", "Sara", "", "")};
  auto* dialog = page.body()->findChild<AppDialog*>();
  ASSERT_NE(dialog, nullptr);
  QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton, {}, dialog->confirmButton()->rect().center());
  ASSERT_TRUE(waitUntil([&] { return page.memberCards().size() == 2; }));
  EXPECT_EQ(MemberCard::initialsOf(page.memberCards()[0]->member()), "AK");
  // With an empty last name the initials are the first name's letter alone.
  EXPECT_EQ(MemberCard::initialsOf(page.memberCards()[1]->member()), "S");
  // A member without an e-mail showsLabel only the role line.
  EXPECT_FALSE(showsLabel(page.memberCards()[1], ""));
  EXPECT_TRUE(showsLabel(page.memberCards()[1], "Role: manager"));

  // Only the member being removed showsLabel the progress mark; a failed removal gives the button back.
  f.team->removeFailure = Failure::server("Exception: Failed to remove team member.");
  f.bloc->add(RemoveTeamMember{"m2"});
  drainEvents();
  ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<TeamActionFailure>(f.bloc->state()); }));
  // The bloc's state may change before the page has acted on it, so the loop runs once more before
  // the cards are read.
  drainEvents();
  EXPECT_FALSE(page.memberCards()[0]->isRemoving());
  EXPECT_FALSE(page.memberCards()[1]->isRemoving());
  // The failed first load is one and the retry is two.
  EXPECT_EQ(f.team->loads, 2);  // no reload after a failed removal
}

TEST(TeamMembersBloc, OutcomesInOrderAndEqualFailuresBothDelivered) {
  MembersFixture f;
  std::vector<std::string> seen;
  auto sub = f.bloc->listen([&](const TeamMembersState& s) { seen.push_back(describeValue(s)); });
  f.bloc->add(RemoveTeamMember{"m1"});
  // One removal event brings four states: the bloc reloads the list by itself after a success.
  ASSERT_TRUE(waitUntil([&] { return seen.size() >= 4; }));
  EXPECT_EQ(seen, (std::vector<std::string>{"TeamMemberRemoving", "TeamActionSuccess", "TeamMembersLoading",
                                            "TeamMembersLoaded"}));

  // Nobody signed in: refused without a backend call; a second identical refusal still reaches the form.
  f.session->setUser(std::nullopt);
  // Drops the four states of the removal, so that the wait and the comparison below see the
  // refusals alone.
  seen.clear();
  f.bloc->add(InviteTeamMember{"x@y", "X", "Y", UserRole::assistant});
  f.bloc->add(InviteTeamMember{"x@y", "X", "Y", UserRole::assistant});
  // Were equal states merged into one, seen would stop at a single entry and this wait would run
  // out.
  ASSERT_TRUE(waitUntil([&] { return seen.size() >= 2; }));
  EXPECT_EQ(seen, (std::vector<std::string>{"TeamActionFailure", "TeamActionFailure"}));
  EXPECT_EQ(std::get<TeamActionFailure>(f.bloc->state()).message, "Could not identify the current user.");
  EXPECT_TRUE(f.team->invited.empty());
}

}  // namespace
}  // namespace tenvora::test
