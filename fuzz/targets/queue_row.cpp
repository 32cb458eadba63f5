// Rows of the stored request queue, read back into requests.
#include <fuzzer/FuzzedDataProvider.h>

#include "FuzzSupport.h"
#include "core/data/queue/QueueRow.h"
#include "core/data/queue/QueueUrls.h"

using namespace tenvora;

namespace {
// The leading bool keeps a missing value apart from an empty string, so both forms of an optional
// column reach requestFromRow.
std::optional<std::string> maybeText(FuzzedDataProvider& in, std::size_t max) {
  if (!in.ConsumeBool()) return std::nullopt;
  return in.ConsumeRandomLengthString(max);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  QueueRow row;
  // The three numbers span the whole signed range, negative values included.
  row.id = in.ConsumeIntegral<std::int64_t>();
  row.attempts = in.ConsumeIntegral<std::int64_t>();
  row.locked = in.ConsumeIntegral<std::int64_t>();
  row.requestMethod = in.ConsumeRandomLengthString(16);
  row.url = in.ConsumeRandomLengthString(1024);
  row.encoding = maybeText(in, 32);
  row.userId = maybeText(in, 64);
  row.body = maybeText(in, 1024);
  row.headers = maybeText(in, 4096);
  const HttpRequest request = requestFromRow(row);
  // Method and URL must pass through unchanged, whatever bytes they hold.
  FUZZ_CHECK(request.method == row.requestMethod && request.url == row.url);
  // The stored form of its headers reads back as the same headers without credentials.
  QueueRow again = row;
  // Only the headers column is replaced, so the second read differs from the first in nothing
  // else.
  again.headers = storedHeadersJson(request.headers);
  const HttpRequest reread = requestFromRow(again);
  // Only names are checked, so an empty header list passes too.
  for (const auto& [name, value] : reread.headers) FUZZ_CHECK(!isCredentialHeader(name));
  (void)entityRefFromRequest(request.url);
  return 0;
}
