// Request bodies of the stand-in's account functions and of its auth service: any JSON a caller sends is
// answered in the service's own error form, never as a failure of the stand-in (500) or an escaped exception.
#include <fuzzer/FuzzedDataProvider.h>

#include "FuzzSupport.h"
#include "core/data/sqlite/Sqlite.h"
#include "core/foundation/Clock.h"
#include "tools/local_backend/AuthService.h"
#include "tools/local_backend/Policies.h"
#include "tools/local_backend/Schema.h"
#include "tools/local_backend/ServerFunctions.h"

using namespace tenvora;

namespace {
// One backend in memory with a landlord's account, made ready for both the function calls and the
// auth routes.
struct StandIn {
  // Declared before the services built on it: members are destroyed in reverse order, so the
  // database goes last.
  std::unique_ptr<sqlite::Database> db;
  std::unique_ptr<local::AuthService> auth;
  std::unique_ptr<local::ServerFunctions> functions;
  local::Caller landlord;
  std::string bearer;
  StandIn() {
    sqlite::OpenOptions options;
    options.wal = false;
    options.foreignKeys = true;
    db = sqlite::Database::open(":memory:", options);
    // Tables come first, since the account and the users row below are written into them.
    for (const auto& table : local::backendTables()) db->exec(table.createSql());
    local::AuthService::createTables(*db);
    local::ServerFunctions::createTables(*db);
    auth = std::make_unique<local::AuthService>(*db, systemClock(), "fuzz-secret", std::chrono::seconds(3600));
    // Mail and change records go to empty handlers and are dropped.
    functions = std::make_unique<local::ServerFunctions>(
        *db, *auth, systemClock(), [](const local::MailMessage&) {}, [](std::vector<local::ChangeRecord>) {},
        [] { return std::string("tenvora://invite"); });
    // The account's id is reused for the users row and the caller, so that all three name the same
    // person.
    const std::string id = auth->createAccount("owner@example.com", std::string("secret12"), true, false);
    db->execute("INSERT INTO users (user_id, email) VALUES (?, 'owner@example.com')", {id});
    landlord.anon = false;
    landlord.userId = landlord.ownerId = id;
    landlord.email = "owner@example.com";
    bearer = "Bearer " + auth->issueSession(id)["access_token"].get<std::string>();
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built on the first input and kept for the run, so rows one input writes can be there for the
  // next.
  static StandIn standIn;
  FuzzedDataProvider in(data, size);
  const auto& rules = local::functionRules();
  // The last three values select auth routes: with 10 rules, 0 to 9 call a function, 10 asks for a
  // password grant, 11 for a refresh grant and 12 sends a PUT to the user route.
  const std::size_t pick = in.ConsumeIntegralInRange<std::size_t>(0, rules.size() + 2);
  const bool signedIn = in.ConsumeBool();
  local::ServerRequest request;
  request.method = "POST";
  // Takes all the bytes that are left, so it must come after the other choices are read.
  request.body = in.ConsumeRemainingBytesAsString();
  local::ServerResponse response;
  try {
    if (pick < rules.size()) {
      response = standIn.functions->handle(request, signedIn ? standIn.landlord : local::Caller{}, rules[pick].name);
    } else {
      static const char* auth[] = {"/token", "/token", "/user"};
      request.query = pick == rules.size() ? "grant_type=password" : "grant_type=refresh_token";
      if (pick == rules.size() + 2) request.method = "PUT";
      if (signedIn) request.headers["authorization"] = standIn.bearer;
      response = standIn.auth->handle(request, auth[pick - rules.size()]);
    }
  } catch (...) {
    // A negated string literal is false, so this check always fails and prints the text.
    FUZZ_CHECK(!"an exception escaped");
  }
  FUZZ_CHECK(response.status >= 200 && response.status < 500);
  return 0;
}
