// Links handed to the application by the operating system.
#include "FuzzSupport.h"
#include "features/auth/domain/InviteLink.h"

using namespace tenvora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (const auto link = parseInviteLink(fuzz::text(data, size))) {
    FUZZ_CHECK(!link->accessToken || !link->accessToken->empty());
    FUZZ_CHECK(!link->refreshToken || !link->refreshToken->empty());
  }
  return 0;
}
