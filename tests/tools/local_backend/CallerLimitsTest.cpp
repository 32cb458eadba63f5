// Guessing limits count per address and caller, so a stranger stops only themself, and across callers they slow
// guesses at an address to a ceiling rather than refuse them. Callers are loopback source addresses.
#include <functional>
#include <memory>

#include "tests/tools/local_backend/StandIn.h"
#include "tools/local_backend/AuthService.h"

using namespace tenvora;
using namespace tenvora::test;
using namespace std::chrono_literals;
using AuthLimits = tenvora::local::AuthService;

class CallerLimits : public StandIn {
 protected:
  struct Answer {
    int status = 0;
    Json body;
    std::chrono::seconds waited{0};
  };
  Answer from(const std::string& source, const std::string& request) {
    SourcedRequest r(harness->backend().port(), source, request);
    const auto waited = pump(harness->backend(), *clock, {&r});
    return {r.status(), Json::parse(r.body(), nullptr, false), waited};
  }
  std::string key() const { return harness->config().anonKey; }
  std::string signIn(const std::string& password, const std::string& email = "owner@example.com") {
    return signInRequest(key(), email, password);
  }
  std::string codeGuess(const std::string& code) {
    return functionRequest(key(), "verify-email-otp", {{"email", owner.email}, {"code", code}});
  }
  std::string liveCode() { return harness->backend().lastCodeFor(owner.email).value_or(""); }
  std::string wrongCode() { return liveCode() == "000000" ? "000001" : "000000"; }
  void askResetCode() { ASSERT_EQ(from("127.0.0.1", functionRequest(key(), "forgot-password", {{"email", owner.email}})).status, 200); }
  // What a guesser could change: the rows, and whether the owner's password still signs in.
  Json snapshot() { return Json{{"users", rows("users")}}; }
};

TEST_F(CallerLimits, ALockedCallerStopsOnlyItself) {
  struct Road {
    std::string name;
    std::function<void()> prepare;
    std::function<std::string()> guess, right;
    int lockedStatus;
  };
  const std::vector<Road> roads = {
      {"passwords", [] {}, [&] { return signIn("wrong-pw"); }, [&] { return signIn(owner.password); }, 400},
      {"reset codes", [&] { askResetCode(); }, [&] { return codeGuess(wrongCode()); }, [&] { return codeGuess(liveCode()); },
       429},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    road.prepare();
    const Json before = snapshot();
    for (int i = 0; i < AuthLimits::kFailedSignInsPerWindow; ++i) {
      const Answer wrong = from("127.0.0.2", road.guess());
      EXPECT_EQ(wrong.waited, 0s);
      EXPECT_NE(wrong.status, 200);
    }
    // The stranger's own caller is locked, for the right answer too, and nothing changed.
    EXPECT_EQ(from("127.0.0.2", road.right()).status, road.lockedStatus);
    EXPECT_EQ(snapshot(), before);
    // The owner, from another caller, at once; a code is neither spent nor blocked by the stranger's guesses.
    const Answer owners = from("127.0.0.3", road.right());
    EXPECT_EQ(owners.status, 200) << owners.body.dump();
    EXPECT_EQ(owners.waited, 0s);
  }
  // Once the lock ends, the stopped caller is a caller like any other.
  clock->advance(AuthLimits::kSignInLock);
  EXPECT_EQ(from("127.0.0.2", signIn(owner.password)).status, 200);
}

TEST_F(CallerLimits, ADistributedGuesserIsSlowedToTheCeilingAndTheOwnerStillGetsIn) {
  struct Road {
    std::string name;
    std::function<void()> prepare;
    std::function<std::string()> guess, right;
    std::chrono::seconds ownerAt;
  };
  const std::vector<Road> roads = {
      {"passwords", [] {}, [&] { return signIn("guess-pw"); }, [&] { return signIn(owner.password); }, 1800s},
      // A reset code lives ten minutes: the owner types it while the guesser is at work.
      {"reset codes", [&] { askResetCode(); }, [&] { return codeGuess(wrongCode()); }, [&] { return codeGuess(liveCode()); },
       300s},
  };
  constexpr auto kStep = 10s, kResend = 300s;
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    // A stand-in of its own: nothing the last road left waiting counts here.
    harness = std::make_unique<local::LocalBackendHarness>(clock);
    owner = harness->landlord("owner@example.com");
    road.prepare();
    struct Guesser {
      std::string source;
      std::unique_ptr<SourcedRequest> inFlight;
      std::chrono::seconds nextAt{0};
    };
    std::vector<Guesser> guessers;
    for (int i = 0; i < 20; ++i) guessers.push_back({"127.0.0." + std::to_string(10 + i), nullptr, 0s});
    std::unique_ptr<SourcedRequest> owners;
    std::chrono::seconds ownerWaited{0};
    for (std::chrono::seconds t{0}; t < 3600s - kStep; t += kStep) {
      for (auto& g : guessers) {
        if ((g.inFlight && !g.inFlight->done()) || t < g.nextAt) continue;
        g.inFlight = std::make_unique<SourcedRequest>(harness->backend().port(), g.source, road.guess());
        g.nextAt = t + kResend;
      }
      if (t == road.ownerAt) owners = std::make_unique<SourcedRequest>(harness->backend().port(), "127.0.0.99", road.right());
      if (owners && !owners->done() && t > road.ownerAt) ownerWaited = t - road.ownerAt;
      drainEvents();
      clock->advance(kStep);
      harness->backend().answerDeferred();
    }
    ASSERT_TRUE(owners && owners->done());
    // Slowed, not refused: the owner's turn came first among those waiting, not after the 20 guessers' (15 min).
    EXPECT_EQ(owners->status(), 200) << owners->body();
    EXPECT_LT(ownerWaited, 2 * AuthLimits::kSignInPace.spacing);
    const int failures = harness->backend().failedGuesses(owner.email);
    EXPECT_LE(failures, 100) << road.name;
    EXPECT_GE(failures, 85);  // the guesser kept the ceiling full (turns come on the steps of the test)
  }
}

TEST_F(CallerLimits, AResetByCodeLiftsThePasswordLimits) {
  // The owner locked out of their own caller, and guessers pressing on the address from others.
  for (int i = 0; i < AuthLimits::kFailedSignInsPerWindow; ++i) from("127.0.0.4", signIn("typo-" + std::to_string(i)));
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < AuthLimits::kFailedSignInsPerWindow; ++i) from("127.0.0." + std::to_string(20 + c), signIn("guess"));
  EXPECT_EQ(from("127.0.0.4", signIn(owner.password)).status, 400);
  EXPECT_GT(from("127.0.0.5", signIn(owner.password)).waited, 0s);  // under pressure: slowed

  ASSERT_EQ(from("127.0.0.4", functionRequest(key(), "forgot-password", {{"email", owner.email}})).status, 200);
  const Answer verified = from("127.0.0.4", codeGuess(liveCode()));
  ASSERT_EQ(verified.status, 200);
  ASSERT_EQ(from("127.0.0.4", functionRequest(key(), "reset-password",
                                              {{"email", owner.email},
                                               {"newPassword", "fresh-pw1"},
                                               {"verificationToken", verified.body.value("verification_token", "")}}))
                .status,
            200);
  // The new password signs in at once, from the caller that was locked and from a new one.
  for (const char* source : {"127.0.0.4", "127.0.0.6"}) {
    SCOPED_TRACE(source);
    const Answer signedIn = from(source, signIn("fresh-pw1"));
    EXPECT_EQ(signedIn.status, 200);
    EXPECT_EQ(signedIn.waited, 0s);
  }
}

TEST_F(CallerLimits, TheCallerIsThePeerUnlessATrustedProxyForwardsIt) {
  struct Row {
    std::string peer, forwarded;
    std::vector<std::string> trusted;
    std::string caller;
  };
  const Row rows[] = {
      {"127.0.0.2", "10.0.0.1", {}, "127.0.0.2"},  // off by default: whatever a caller claims
      {"127.0.0.2", "10.0.0.1", {"127.0.0.1"}, "127.0.0.2"},
      {"127.0.0.1", "10.0.0.1", {"127.0.0.1"}, "10.0.0.1"},
      {"127.0.0.1", "", {"127.0.0.1"}, "127.0.0.1"},
      // A caller may write anything before the proxy's own entry: the nearest untrusted hop counts.
      {"127.0.0.1", "6.6.6.6, 10.0.0.1", {"127.0.0.1"}, "10.0.0.1"},
      {"127.0.0.1", "10.0.0.1, 10.0.0.9", {"127.0.0.1", "10.0.0.9"}, "10.0.0.1"},
      {"127.0.0.1", " , 127.0.0.1", {"127.0.0.1"}, "127.0.0.1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.peer + " / " + row.forwarded);
    EXPECT_EQ(local::callerAddress(row.peer, row.forwarded, row.trusted), row.caller);
  }
  // End to end: distinct forwarded callers share one count, unless the proxy is trusted.
  const auto forwarded = [&](local::LocalBackend& backend, const std::string& password, int i) {
    std::string request = signInRequest(backend.anonKey(), owner.email, password);
    request.insert(request.find("\r\n") + 2, "X-Forwarded-For: 10.0.0." + std::to_string(i) + "\r\n");
    SourcedRequest r(backend.port(), "127.0.0.1", request);
    pump(backend, *clock, {&r});
    return r.status();
  };
  for (const bool trusted : {false, true}) {
    SCOPED_TRACE(trusted ? "trusted proxy" : "no proxy trusted");
    local::LocalBackendOptions options;
    options.clock = clock;
    options.printMail = false;
    if (trusted) options.limits.trustedProxies = {"127.0.0.1"};
    local::LocalBackend backend(options);
    ASSERT_TRUE(backend.start());
    const auto account = backend.createAccount("owner@example.com", "right-pw1");
    for (int i = 0; i < AuthLimits::kFailedSignInsPerWindow; ++i) EXPECT_EQ(forwarded(backend, "wrong", i), 400);
    EXPECT_EQ(forwarded(backend, account.password, 99), trusted ? 200 : 400);
  }
}
