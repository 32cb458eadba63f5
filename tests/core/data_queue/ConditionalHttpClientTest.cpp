/*
 * Checks a client that wraps another one and decides by mode whether a request is passed on and
 * which credentials it carries. A fake inner client records what reaches it, so the tests can tell
 * a blocked request from a sent one and inspect the final headers.
 */
#include <gtest/gtest.h>

#include "core/data/repository/ConditionalHttpClient.h"
#include "tests/core/data_queue/QueueFixtures.h"
#include "tests/support/EventLoop.h"

using namespace tenvora;
using namespace tenvora::test;

TEST(ConditionalHttpClient, ModesDecideWhetherRequestsLeaveAndWithWhichHeaders) {
  struct Case {
    ClientMode mode;
    std::optional<std::string> token;
    bool sent;
    std::optional<std::string> authorization;
  } cases[] = {
      {ClientMode::offlineFirst, "tok", false, std::nullopt},
      {ClientMode::remoteRead, "tok", true, "Bearer tok"},
      {ClientMode::sync, "tok", true, "Bearer tok"},
      {ClientMode::sync, std::nullopt, true, "Bearer anon-key"},  // the request's own value stays
  };
  for (const auto& c : cases) {
    auto inner = std::make_shared<FakeHttpClient>();
    inner->next = FakeHttpClient::status(200);
    ConditionalHttpClient client(inner, [t = c.token] { return t; }, "anon-key");
    // Offline-first has no switch here because it is the mode a new client starts in.
    if (c.mode == ClientMode::remoteRead) { EXPECT_EQ(client.useRemoteReadMode(), ClientMode::remoteRead); }
    if (c.mode == ClientMode::sync) { EXPECT_EQ(client.useSyncMode(), ClientMode::sync); }
    HttpRequest request;
    request.url = std::string(kBackendUrl) + "/rest/v1/tenants";
    request.setHeader("Authorization", "Bearer anon-key");
    request.setHeader("apikey", "stale");
    const auto response = runTask(client.send(request));
    EXPECT_EQ(inner->sent.size(), c.sent ? 1u : 0u) << enumName(c.mode);
    // A blocked request still gets a response, marked as a client error. Skipping the rest also
    // avoids reading `sent[0]` from an empty list.
    if (!c.sent) {
      EXPECT_EQ(response.error, HttpErrorKind::client);
      EXPECT_EQ(response.errorMessage, "Offline (conditional client)");
      continue;
    }
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(inner->sent[0].header("Authorization"), c.authorization);
    // The stale key is replaced in both sending modes, whereas the authorization header changes
    // only when a token is available.
    EXPECT_EQ(inner->sent[0].header("apikey"), "anon-key");
  }
}

TEST(ConditionalHttpClient, ModeWindowAlwaysReturnsToOfflineFirst) {
  ConditionalHttpClient client(std::make_shared<FakeHttpClient>(), {}, "k");
  EXPECT_EQ(client.mode(), ClientMode::offlineFirst);
  {
    // The window sets the mode for its scope, and leaving the block restores it without an
    // explicit call.
    ClientModeWindow window(client, ClientMode::remoteRead);
    EXPECT_EQ(client.mode(), ClientMode::remoteRead);
  }
  EXPECT_EQ(client.mode(), ClientMode::offlineFirst);
  EXPECT_EQ(client.useOfflineFirstMode(), ClientMode::offlineFirst);
}
