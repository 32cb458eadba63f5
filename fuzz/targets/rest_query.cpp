// Query strings of the backend stand-in's table reads: filters ("in" lists, not., is.), select and order.
#include <fuzzer/FuzzedDataProvider.h>

#include "FuzzSupport.h"
#include "core/data/sqlite/Sqlite.h"
#include "core/foundation/Clock.h"
#include "tools/local_backend/RestService.h"
#include "tools/local_backend/Schema.h"

using namespace tenvora;

namespace {
// An in-memory database with every backend table, and the service that reads it. The service is
// built on *db, so db is declared first and destroyed last.
struct StandIn {
  std::unique_ptr<sqlite::Database> db;
  std::unique_ptr<local::RestService> rest;
  StandIn() {
    sqlite::OpenOptions options;
    options.wal = false;
    options.foreignKeys = true;
    db = sqlite::Database::open(":memory:", options);
    for (const auto& table : local::backendTables()) db->exec(table.createSql());
    rest = std::make_unique<local::RestService>(*db, systemClock(), [](std::vector<local::ChangeRecord>) {});
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built on the first input and kept for later ones; the requests below only use GET or HEAD.
  static StandIn standIn;
  FuzzedDataProvider in(data, size);
  const auto& tables = local::backendTables();
  // The upper bound is inclusive, hence size() - 1.
  const auto& table = tables[in.ConsumeIntegralInRange<std::size_t>(0, tables.size() - 1)];
  local::ServerRequest request;
  request.method = in.ConsumeBool() ? "GET" : "HEAD";
  // This media type asks for a single object instead of an array.
  if (in.ConsumeBool()) request.headers["accept"] = "application/vnd.pgrst.object+json";
  request.query = in.ConsumeRemainingBytesAsString();
  local::Caller caller;
  caller.anon = false;
  // The caller is signed in and is its own owner.
  caller.userId = caller.ownerId = "6f1c2b1e-8d8a-4c1e-9a43-0c7f3b2d9e10";
  const local::ServerResponse response = standIn.rest->handle(request, caller, table.name);
  // A malformed query must end as an error status, not as an exception.
  FUZZ_CHECK(response.status >= 200 && response.status < 600);
  return 0;
}
