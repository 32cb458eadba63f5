// Locations handed to the router, with their query strings.
#include "FuzzSupport.h"
#include "core/ui/navigation/QueryString.h"

using namespace tenvora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = fuzz::text(data, size);
  const ParsedLocation location = parseLocation(text);
  // A path is at most as long as its text.
  FUZZ_CHECK(location.path.size() <= text.size());
  // Neither delimiter may stay in the path, or part of a query or fragment would be matched as a
  // route.
  FUZZ_CHECK(location.path.find('?') == std::string::npos && location.path.find('#') == std::string::npos);
  (void)parseQueryString(text);
  return 0;
}
