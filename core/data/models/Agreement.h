#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "core/foundation/DateTime.h"

namespace tenvora {

// The rent terms of one lease contract.
struct Agreement {
  std::optional<std::int64_t> primaryKey{};
  std::optional<std::string> agreementId{};
  std::optional<std::string> contractId{};
  std::optional<std::int64_t> paymentCycle{};  // months one rent payment covers
  std::optional<double> rentPrice{};           // rent due for one cycle
  std::optional<std::string> userId{};         // owner id
  std::optional<std::string> propertyId{};
  std::optional<std::string> createdBy{};
  std::optional<DateTime> updatedAt{};

  bool operator==(const Agreement&) const = default;
};

}  // namespace tenvora
