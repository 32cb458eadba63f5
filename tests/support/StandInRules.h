#pragma once
#include <map>
#include <memory>
#include <string>

#include "core/foundation/Clock.h"
#include "tests/support/BackendRules.h"
#include "tools/local_backend/LocalBackendHarness.h"

namespace tenvora::test::rules {

// The rule table's fixture on the loopback stand-in, each case sent as raw HTTP (targets exactly as given, as
// published clients send them) and undone afterwards.
class StandInBackend : public Backend {
 public:
  explicit StandInBackend(std::shared_ptr<Clock> clock);
  std::string name() const override { return "stand-in"; }
  const Accounts& accounts() const override { return ids_; }
  Answer run(const Case& c) override;
  local::LocalBackendHarness& harness() { return *harness_; }

 private:
  struct Reply {
    int status = 0;
    std::string body;
  };
  Reply send(Actor actor, const std::string& method, const std::string& target, const std::string& body,
             const std::map<std::string, std::string>& headers);
  Answer restAnswer(const Case& c);
  Answer storageAnswer(const Case& c);

  std::unique_ptr<local::LocalBackendHarness> harness_;
  Accounts ids_;
  std::map<Actor, std::string> tokens_;
};

}  // namespace tenvora::test::rules
