// ISO-8601 texts of backend rows, local rows and queued bodies.
#include "FuzzSupport.h"
#include "core/foundation/DateTime.h"

using namespace tenvora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parsed = DateTime::parse(fuzz::text(data, size));
  if (!parsed) return 0;
  // What we accept we also write, and what we write reads back as the same moment of the same kind.
  const auto again = DateTime::parse(parsed->toIso8601());
  FUZZ_CHECK(again && *again == *parsed);
  (void)parsed->toUtc().toIso8601();
  (void)parsed->toLocal().toIso8601();
  (void)parsed->weekday();
  (void)parsed->addDays(1).toIso8601();
  return 0;
}
