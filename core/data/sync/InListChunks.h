#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace tenvora {

// The most ids one "in" list filter carries, so a request line stays well inside what servers accept.
inline constexpr std::size_t kMaxInListIds = 100;

// The ids in consecutive chunks of at most `size`, order kept.
inline std::vector<std::vector<std::string>> inListChunks(const std::vector<std::string>& ids,
                                                          std::size_t size = kMaxInListIds) {
  std::vector<std::vector<std::string>> chunks;
  for (std::size_t i = 0; i < ids.size(); i += size)
    chunks.emplace_back(ids.begin() + static_cast<std::ptrdiff_t>(i),
                        ids.begin() + static_cast<std::ptrdiff_t>(i + size < ids.size() ? i + size : ids.size()));
  return chunks;
}

}  // namespace tenvora
