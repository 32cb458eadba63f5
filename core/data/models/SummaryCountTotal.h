#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace tenvora {

// Totals of one user's portfolio. Declared with its table, but nothing writes it.
struct SummaryCountTotal {
  std::optional<std::int64_t> primaryKey{};
  std::optional<std::string> userId{};
  std::string totalCountType{};  // required
  std::int64_t totalSites = 0;
  std::int64_t totalBuildings = 0;
  std::int64_t totalFloors = 0;
  std::int64_t totalRooms = 0;
  std::int64_t totalTenants = 0;

  bool operator==(const SummaryCountTotal&) const = default;
};

}  // namespace tenvora
