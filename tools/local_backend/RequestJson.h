#pragma once
#include <string_view>

#include "core/foundation/Json.h"

namespace tenvora::local {

// No row, filter or frame nests anywhere near this deep; deeper text is refused before anything walks the
// parsed tree recursively (a copy, a dump, a comparison), which an attacker could otherwise nest past the stack.
constexpr int kMaxJsonDepth = 256;

// A request body or frame read as JSON.
struct RequestJson {
  enum class Outcome { ok, invalid, tooDeep };
  Outcome outcome = Outcome::invalid;
  Json value;  // when ok

  bool ok() const { return outcome == Outcome::ok; }
};
RequestJson readRequestJson(std::string_view text, int maxDepth = kMaxJsonDepth);

}  // namespace tenvora::local
