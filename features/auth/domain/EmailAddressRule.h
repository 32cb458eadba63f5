#pragma once
#include <string_view>

namespace tenvora {

// The one e-mail address rule of sign-up, sign-in and the other account forms: a local part of
// letters, digits, "_", ".", "+" and "-", then dot-separated domain labels ending in a top-level
// domain of two or more letters. Tested on the text as typed: surrounding spaces are refused.
bool isValidEmailAddress(std::string_view text);

}  // namespace tenvora
