// The URL helpers that read queued requests: table, key filter and referenced files.
#include <fuzzer/FuzzedDataProvider.h>

#include "FuzzSupport.h"
#include "core/data/queue/QueueUrls.h"

using namespace tenvora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string url = in.ConsumeRandomLengthString(2048);
  (void)tableFromRestUrl(url);
  // The same URL is asked for each key, whether or not it carries that filter.
  for (const char* parameter : {"id", "property_id", "tenant_id", "user_id"}) (void)eqFilterValue(url, parameter);
  const EntityRef ref = entityRefFromRequest(url);
  // Even a URL that fits no known table must give a model type.
  FUZZ_CHECK(!ref.modelType.empty());
  static const char* const tables[] = {"properties", "tenants", "lease_contracts", "payments", "other"};
  // Both bounds are inclusive, so 0 to 4 must match the five names above.
  const char* table = tables[in.ConsumeIntegralInRange(0, 4)];
  // This takes everything left, so it must come last.
  const std::string rest = in.ConsumeRemainingBytesAsString();
  const Json row = Json::parse(rest, nullptr, false);
  if (!row.is_discarded())
    for (const auto& file : remoteFileRefsOfRow(table, row)) (void)file.size();
  return 0;
}
