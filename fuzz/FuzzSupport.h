#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/foundation/Json.h"

namespace tenvora::fuzz {

inline std::string text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}
// The input as JSON; discarded when it is not JSON.
inline Json json(const std::uint8_t* data, std::size_t size) { return Json::parse(data, data + size, nullptr, false); }

}  // namespace tenvora::fuzz

// A property every accepted input must keep; a broken one stops the run with the input saved.
#define FUZZ_CHECK(cond)                                                                   \
  do {                                                                                     \
    if (!(cond)) {                                                                         \
      std::fprintf(stderr, "FUZZ_CHECK failed: %s at %s:%d\n", #cond, __FILE__, __LINE__); \
      std::abort();                                                                        \
    }                                                                                      \
  } while (0)
