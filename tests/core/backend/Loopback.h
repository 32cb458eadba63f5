#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "tests/support/EventLoop.h"
#include "tests/support/FakeClock.h"
#include "tools/local_backend/LocalBackendHarness.h"

namespace tenvora::test {

// A stand-in on a free port and a client signed in as its landlord.
class Loopback : public ::testing::Test {
 protected:
  void SetUp() override {
    harness = std::make_unique<local::LocalBackendHarness>(clock);
    owner = harness->landlord("owner@example.com");
    client = harness->makeClient();
    auto signedIn = runTask(client->signInWithPassword(owner.email, owner.password));
    // A fatal failure in SetUp makes the framework skip the test body.
    ASSERT_TRUE(signedIn.ok()) << signedIn.error().toString();
  }

  Json property(const std::string& id, const std::string& userId, const Json& parent = Json()) {
    return Json{{"property_id", id}, {"parent_id", parent}, {"user_id", userId}, {"property_name", "P " + id},
                {"property_type", "site"}, {"owners", Json::array()}, {"updated_at", "2026-01-05T09:07:03.004Z"}};
  }

  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(DateTime::utc(2026, 1, 15, 9, 0));
  std::unique_ptr<local::LocalBackendHarness> harness;
  local::LocalBackend::Account owner;
  // Declared after the harness, so this reference is released before the harness is destroyed.
  std::shared_ptr<BackendClient> client;
};

}  // namespace tenvora::test
