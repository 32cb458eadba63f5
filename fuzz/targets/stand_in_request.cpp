// Whole requests to the backend stand-in, through every route: the bytes a client sends after its key, as an
// anonymous caller, a landlord or a manager. Every answer is a status with a body in the route's shape.
#include <QCoreApplication>

#include "FuzzSupport.h"
#include "tools/local_backend/HttpServer.h"
#include "tools/local_backend/LocalBackend.h"

using namespace tenvora;

namespace {
struct StandIn {
  std::unique_ptr<local::LocalBackend> backend;
  std::string landlordToken, managerToken;

  StandIn() {
    local::LocalBackendOptions options;
    options.printMail = false;
    backend = std::make_unique<local::LocalBackend>(options);
    const auto landlord = backend->createAccount("owner@example.com", "owner-password");
    const auto manager = backend->createAccount("manager@example.com", "manager-password", "manager", landlord.userId);
    landlordToken = tokenOf(landlord);
    managerToken = tokenOf(manager);
    backend->adminInsert("properties", Json{{"property_id", "p1"}, {"user_id", landlord.userId}, {"property_name", "S"}});
    backend->adminInsert("user_property_access",
                         Json{{"id", manager.userId + "_p1"}, {"user_id", manager.userId}, {"property_id", "p1"}});
  }
  std::string tokenOf(const local::LocalBackend::Account& a) {
    local::ServerRequest r;
    r.method = "POST";
    r.path = "/auth/v1/token";
    r.query = "grant_type=password";
    r.headers["apikey"] = backend->anonKey();
    r.body = Json{{"email", a.email}, {"password", a.password}}.dump();
    const Json session = Json::parse(backend->respond(r).body, nullptr, false);
    return session.is_object() ? session.value("access_token", "") : "";
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static int argc = 1;
  static char name[] = "fuzz_stand_in_request";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  static StandIn standIn;
  if (size < 1) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  const local::RequestRead read = local::readRequest(bytes);
  if (read.outcome != local::RequestRead::Outcome::complete) return 0;
  local::ServerRequest request = read.request;
  // The first byte picks the caller: the key (or none) and whose token.
  const std::uint8_t who = data[0];
  if (who & 1) request.headers["apikey"] = standIn.backend->anonKey();
  switch ((who >> 1) % 3) {
    case 0: break;
    case 1: request.headers["authorization"] = "Bearer " + standIn.landlordToken; break;
    case 2: request.headers["authorization"] = "Bearer " + standIn.managerToken; break;
  }
  // Each input starts from the same rows.
  standIn.backend->beginUndoable();
  const local::ServerResponse response = standIn.backend->respond(request);
  standIn.backend->undoChanges();
  FUZZ_CHECK(response.status >= 200 && response.status < 600);
  for (const auto& [k, v] : response.headers) FUZZ_CHECK((k + v).find_first_of("\r\n") == std::string::npos);
  bool json = false;
  for (const auto& [k, v] : response.headers) json = json || (k == "Content-Type" && v.rfind("application/json", 0) == 0);
  if (json) FUZZ_CHECK(!Json::parse(response.body, nullptr, false).is_discarded());
  return 0;
}
