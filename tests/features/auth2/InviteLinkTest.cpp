#include "features/auth/data/InviteSessionRemoteSource.h"
#include "features/auth/domain/InviteLink.h"
#include "features/auth/presentation/InviteLinkHandler.h"
#include "tests/features/auth2/AccountStandIn.h"

namespace tenvora::test {
namespace {

// Scheme, host, path and type decide together whether a link is an invitation. A missing token
// does not change that: it comes out as nullopt, and the handler turns such a link down later.
TEST(InviteLinkParsing, OnlyTheApplicationsOwnInvitationLinks) {
  struct Case {
    const char* link;
    bool invitation;
    const char* access;
    const char* refresh;
  };
  // Percent escapes are decoded, so a%2Bb gives a+b and r%3D1 gives r=1, and an empty
  // access_token= counts as absent. In next=type=invite the words belong to the value of next, so
  // a plain search for type=invite would accept that link wrongly.
  const Case cases[] = {
      {"tenvora://invite?type=invite&access_token=a.b.c&refresh_token=r1", true, "a.b.c", "r1"},
      // The backend's redirect puts the tokens in the fragment, access token first.
      {"tenvora://invite#access_token=a.b.c&expires_in=3600&refresh_token=r1&type=invite", true, "a.b.c", "r1"},
      {"tenvora://invite/?type=invite&access_token=a%2Bb&refresh_token=r%3D1", true, "a+b", "r=1"},
      {"tenvora://invite?type=invite&refresh_token=r1", true, nullptr, "r1"},
      {"tenvora://invite?type=invite&access_token=a", true, "a", nullptr},
      {"tenvora://invite?type=invite&access_token=&refresh_token=r1", true, nullptr, "r1"},
      {"evil://invite?type=invite&access_token=a&refresh_token=r1", false, nullptr, nullptr},
      {"https://example.com/invite?type=invite&access_token=a&refresh_token=r1", false, nullptr, nullptr},
      {"tenvora://other?type=invite&access_token=a&refresh_token=r1", false, nullptr, nullptr},
      {"tenvora://invite/steal?type=invite&access_token=a&refresh_token=r1", false, nullptr, nullptr},
      {"tenvora://invite?type=recovery&access_token=a&refresh_token=r1", false, nullptr, nullptr},
      {"tenvora://invite?next=type=invite&access_token=a&refresh_token=r1", false, nullptr, nullptr},
      {"not a link type=invite", false, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    const auto link = parseInviteLink(c.link);
    ASSERT_EQ(link.has_value(), c.invitation) << c.link;
    if (!link) continue;
    // A std::string must not be built from a null pointer, so nullptr in the table is mapped to
    // nullopt first.
    EXPECT_EQ(link->accessToken, c.access ? std::optional<std::string>(c.access) : std::nullopt) << c.link;
    EXPECT_EQ(link->refreshToken, c.refresh ? std::optional<std::string>(c.refresh) : std::nullopt) << c.link;
  }
}

// A link source under the test's control: start is what the handler gets when it asks for the
// first link, channel delivers later ones, and initialAsks shows whether the handler asked again.
class FakeLinks final : public IncomingLinkSource {
 public:
  Subscription listen(std::function<void(const std::string&)> onLink) override { return channel.subscribe(std::move(onLink)); }
  std::optional<std::string> initialLink() override {
    ++initialAsks;
    return start;
  }
  Broadcast<std::string> channel;
  std::optional<std::string> start;
  int initialAsks = 0;
};

class InviteLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    landlord = s.harness.landlord("owner@example.com");
    bloc = s.makeBloc();
    handler = std::make_shared<InviteLinkHandler>(
        bloc, std::make_shared<InviteSessionRemoteSource>(s.client), links,
        [this](const std::string& location, const std::optional<UserModel>& user) {
          visits.emplace_back(location, user);
        });
  }
  // Pending events run while the fixture's members still exist, because the visit callback writes
  // to visits through this.
  void TearDown() override {
    bloc->close();
    drainEvents();
  }
  // The landlord's invitation; answers the link of its e-mail.
  std::string invite(const std::string& email) {
    // The landlord invites through a client of their own, so the session of s.client, which the
    // tests check, stays as it was.
    auto owner = s.harness.makeClient();
    EXPECT_TRUE(runTask(owner->signInWithPassword(landlord.email, landlord.password)).ok());
    const auto r = runTask(owner->invokeFunction("invite-user", Json{{"email", email}, {"firstName", "Sara"},
                                                                    {"lastName", "Tadesse"}, {"role", "manager"}}));
    EXPECT_TRUE(r.ok() && r.value().status == 200);
    const std::string body = s.harness.backend().lastMailBodyFor(email).value_or("");
    // "Open " has five characters, so the sum is the position of the link's first character; the
    // link ends where " or enter" begins.
    const auto start = body.find("Open ") + 5;
    return body.substr(start, body.find(" or enter") - start);
  }
  bool visited(const std::string& location) {
    // Looks at the last visit alone, so a test that expects the same page twice has to clear
    // visits in between.
    return waitUntil([&] { return !visits.empty() && visits.back().first == location; });
  }

  AccountStandIn s;
  local::LocalBackend::Account landlord;
  std::shared_ptr<AuthBloc> bloc;
  std::shared_ptr<FakeLinks> links = std::make_shared<FakeLinks>();
  std::shared_ptr<InviteLinkHandler> handler;
  std::vector<std::pair<std::string, std::optional<UserModel>>> visits;
};

TEST_F(InviteLinks, ALinkSignsTheInviteeInAndHandsOnTheirRecord) {
  const std::string link = invite("member@example.com");
  // rfind with position 0 can match only at the very start, so a result of 0 means that the link
  // begins with this prefix.
  ASSERT_EQ(link.rfind("tenvora://invite?", 0), 0u) << link;
  handler->handleInviteLink(link);
  ASSERT_TRUE(visited("/create-password"));
  const auto user = visits.back().second;
  ASSERT_TRUE(user);
  EXPECT_EQ(user->email, "member@example.com");
  EXPECT_EQ(user->role, UserRole::manager);
  EXPECT_EQ(user->createdBy, landlord.userId);
  // The session now in the client and the record handed to the page must belong to the same
  // person.
  EXPECT_EQ(s.client->currentSession()->user.id, user->userId);

  // The create-password page goes on with that record and ends signed in.
  bloc->add(PasswordSetRequested{user->userId, *user->email, "memberpw1"});
  const auto success = s.waitFor<AuthSuccess>();
  ASSERT_TRUE(success) << describeValue(s.states->back());
  EXPECT_EQ(success->userId, user->userId);
}

// With a user signed in, the handler holds the link back and asks. The answer false returns it to
// idle, and true ends the session and goes on with the held link.
TEST_F(InviteLinks, ASignedInUserIsAskedBeforeTheSessionEnds) {
  bloc->add(LoginRequested{landlord.email, landlord.password, false});
  ASSERT_TRUE(s.waitFor<AuthSuccess>());
  const std::string link = invite("member@example.com");

  handler->handleInviteLink(link);
  // Lets a visit or a sign-out that should not happen come through before the checks that nothing
  // happened.
  drainEvents();
  EXPECT_EQ(handler->state(), InviteLinkState(InviteLinkConfirmSignOut{}));
  EXPECT_TRUE(visits.empty());
  EXPECT_TRUE(std::holds_alternative<AuthSuccess>(bloc->state()));

  // Declined: nothing changes.
  runTask(handler->answerSignOut(false));
  EXPECT_EQ(handler->state(), InviteLinkState(InviteLinkIdle{}));
  EXPECT_TRUE(std::holds_alternative<AuthSuccess>(bloc->state()));

  // The same link is used again, which shows that declining did not spend its tokens.
  handler->handleInviteLink(link);
  runTask(handler->answerSignOut(true));
  ASSERT_TRUE(visited("/create-password"));
  // The client already holds the invitee's session, but the bloc stays signed out until a password
  // is set.
  EXPECT_TRUE(std::holds_alternative<AuthUnauthenticated>(bloc->state()));
  EXPECT_EQ(visits.back().second->email, "member@example.com");
  EXPECT_EQ(s.client->currentSession()->user.email, "member@example.com");
}

TEST_F(InviteLinks, CraftedAndBrokenLinks) {
  bloc->add(LoginRequested{landlord.email, landlord.password, false});
  ASSERT_TRUE(s.waitFor<AuthSuccess>());
  const std::string link = invite("member@example.com");
  const std::string query = link.substr(link.find('?'));

  // Another scheme carrying real tokens is refused outright, also while signed in.
  runTask(handler->handleInviteLink("evil://invite" + query));
  runTask(handler->handleInviteLink("https://attacker.example/invite" + query));
  drainEvents();
  EXPECT_TRUE(visits.empty());
  // Idle, not refused: a foreign link is ignored without a visit, while a broken invitation of the
  // right form leads to the login page.
  EXPECT_EQ(handler->state(), InviteLinkState(InviteLinkIdle{}));
  EXPECT_EQ(s.client->currentSession()->user.id, landlord.userId);
  EXPECT_TRUE(std::holds_alternative<AuthSuccess>(bloc->state()));

  // Signs out first, since a signed-in user would be asked about the session instead.
  bloc->add(LogoutRequested{false, std::nullopt});
  ASSERT_TRUE(s.waitFor<AuthUnauthenticated>());
  for (const std::string broken : {"tenvora://invite?type=invite&refresh_token=r1",
                                   "tenvora://invite?type=invite&access_token=a.b.c",
                                   "tenvora://invite?type=invite&access_token=a.b.c&refresh_token=not-a-token"}) {
    // Without this the "/login" of the link before would satisfy visited() at once.
    visits.clear();
    runTask(handler->handleInviteLink(broken));
    EXPECT_TRUE(visited("/login")) << broken;
    EXPECT_EQ(handler->state(), InviteLinkState(InviteLinkRefused{})) << broken;
  }
}

TEST_F(InviteLinks, ALinkOpenedAfterTheInviteeSetAPasswordEndsOnTheSignInPage) {
  const std::string email = "member@example.com";
  const std::string link = invite(email);
  // The invitee took the other road: address, code, first password.
  auto other = s.harness.makeClient();
  s.clock->advance(std::chrono::seconds(61));
  ASSERT_TRUE(runTask(other->invokeFunction("check-user-status", Json{{"email", email}})).ok());
  const auto verified = runTask(other->invokeFunction("verify-email-otp", Json{{"email", email}, {"code", s.codeFor(email)}}));
  ASSERT_TRUE(verified.ok());
  // The proof from the code check is used twice: to read the member's id and then to set the
  // password.
  const std::string proof = verified.value().body.value("verification_token", "");
  const auto status = runTask(
      other->invokeFunction("check-user-status", Json{{"email", email}, {"verificationToken", proof}}));
  ASSERT_TRUE(status.ok());
  const std::string memberId = status.value().body["user"].value("user_id", "");
  const auto set = runTask(other->invokeFunction(
      "set-password", Json{{"userId", memberId}, {"password", "memberpw1"}, {"verificationToken", proof}}));
  ASSERT_TRUE(set.ok() && set.value().status == 200);

  handler->handleInviteLink(link);
  ASSERT_TRUE(visited("/login"));
  EXPECT_EQ(handler->state(), InviteLinkState(InviteLinkRefused{}));
  // A refused link must not leave a session behind in the client.
  EXPECT_FALSE(s.client->currentSession());
  EXPECT_TRUE(runTask(other->signInWithPassword(email, "memberpw1")).ok());
}

TEST_F(InviteLinks, TheStartLinkIsHandledOnce) {
  links->start = invite("member@example.com");
  handler->listenForInviteLinks();
  ASSERT_TRUE(visited("/create-password"));
  // The second call must neither ask the source again nor repeat the visit; the two counts of 1
  // below show both.
  handler->listenForInviteLinks();
  drainEvents();
  EXPECT_EQ(visits.size(), 1u);
  EXPECT_EQ(links->initialAsks, 1);

  // Later links arrive on the stream.
  links->channel.publish(invite("second@example.com"));
  ASSERT_TRUE(waitUntil([&] { return visits.size() == 2; }));
  EXPECT_EQ(visits.back().second->email, "second@example.com");
}

}  // namespace
}  // namespace tenvora::test
