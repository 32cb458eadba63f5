#pragma once
#include <string>
#include <string_view>

namespace tenvora {

// A random version-4 UUID in lower-case 8-4-4-4-12 form.
std::string newUuid();
// True for the 8-4-4-4-12 hexadecimal form (any version, either case).
bool isUuid(std::string_view text);

}  // namespace tenvora
