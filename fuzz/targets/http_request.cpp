// Raw bytes a client sends the backend stand-in: request line, headers and body.
#include "FuzzSupport.h"
#include "tools/local_backend/HttpServer.h"
#include "tools/local_backend/RestService.h"

using namespace tenvora;
using local::RequestRead;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const RequestRead read = local::readRequest(bytes);
  if (read.outcome != RequestRead::Outcome::complete) return 0;
  FUZZ_CHECK(read.consumed > 0 && read.consumed <= bytes.size());
  // A connection's next request starts where this one ended.
  (void)local::readRequest(bytes.mid(read.consumed));
  (void)local::parseQuery(read.request.query);
  return 0;
}
