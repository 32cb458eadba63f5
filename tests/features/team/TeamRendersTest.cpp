/*
 * Renders the team page in three states (listed, empty and failed) and then the invite form,
 * through renderFourWays. Data runs from a fixed repository through the use cases and a bloc into
 * the page. With two languages and two themes, the four subjects make sixteen pictures. The test
 * sets no expectations of its own.
 */
#include <gtest/gtest.h>

#include "features/auth/domain/UserSession.h"
#include "features/team/presentation/TeamMembersBloc.h"
#include "features/team/presentation/pages/InviteMemberForm.h"
#include "features/team/presentation/pages/TeamManagementPage.h"
#include "tests/features/team/TeamRenders.h"

namespace tenvora::test {
namespace {

// Answers from its two fields: a set failure wins over members, and neither set gives an empty
// team. Invite and remove report success without touching members.
class FixedTeam final : public TeamMembersRepository {
 public:
  QCoro::Task<Result<std::vector<UserModel>>> getTeamMembers() override {
    if (failure) co_return *failure;
    co_return std::vector{members};  // a copy: a named member would be moved out on the first call
  }
  QCoro::Task<VoidResult> inviteTeamMember(std::string, std::string, std::string, UserRole) override { co_return VoidResult{}; }
  QCoro::Task<VoidResult> removeTeamMember(std::string) override { co_return VoidResult{}; }
  std::vector<UserModel> members;
  std::optional<Failure> failure;
};

UserModel renderedPerson(const char* id, const char* first, const char* last, std::optional<std::string> email) {
  UserModel m;
  m.userId = id;
  m.firstName = first;
  m.lastName = last;
  m.email = std::move(email);
  m.role = UserRole::manager;
  return m;
}

// Each call builds a new bloc and session, so no state carries over from one render to the next;
// the three use cases share the one repository passed in.
std::shared_ptr<TeamMembersBloc> renderedBloc(std::shared_ptr<FixedTeam> team) {
  return std::make_shared<TeamMembersBloc>(
      TeamMemberUseCases{std::make_shared<GetTeamMembersUseCase>(team), std::make_shared<InviteTeamMemberUseCase>(team),
                         std::make_shared<RemoveTeamMemberUseCase>(team)},
      std::make_shared<UserSession>(renderedPerson("l", "L", "L", "l@x")));
}

TEST(TeamRenders, TeamPageStatesAndTheInviteSheet) {
  auto listed = std::make_shared<FixedTeam>();
  listed->members = {renderedPerson("m1", "Abebe", "Kebede", "abebe@example.com"), renderedPerson("m2", "Sara", "Tesfaye", "")};
  auto empty = std::make_shared<FixedTeam>();
  auto failing = std::make_shared<FixedTeam>();
  failing->failure = Failure::network("No internet connection. Could not fetch team members.");
  // renderFourWays gets raw pointers and does not delete them, so the widgets are owned here until
  // the test ends.
  std::vector<std::unique_ptr<QWidget>> keep;
  for (auto [name, team] : {std::pair{"team-list", listed}, std::pair{"team-empty", empty}, std::pair{"team-error", failing}}) {
    // The init-capture gives the lambda its own shared pointer to the team, as a structured
    // binding may not be captured directly before C++20.
    renderFourWays(name, [&, team = team]() -> QWidget* {
      auto* page = new TeamManagementPage(renderedBloc(team), {});
      page->resize(420, 640);
      keep.emplace_back(page);
      // The condition is never true, so this waits out the full 50 ms, giving the page time to
      // receive its team before the picture is taken.
      waitUntil([] { return false; }, 50);
      return page;
    });
  }
  renderFourWays("invite-sheet", [&]() -> QWidget* {
    auto* form = new InviteMemberForm(renderedBloc(empty));
    // The height comes from the size hint on each build, so it follows the texts of the language
    // being rendered.
    form->resize(420, form->sizeHint().height());
    keep.emplace_back(form);
    return form;
  });
}

}  // namespace
}  // namespace tenvora::test
