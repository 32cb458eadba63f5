#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "core/foundation/DateTime.h"

namespace tenvora {

// One recorded rent payment.
struct Payment {
  std::optional<std::int64_t> primaryKey{};
  std::optional<std::string> paymentId{};
  std::optional<std::string> agreementId{};
  std::optional<DateTime> actualPayedDate{};
  std::optional<double> paidAmount{};
  std::optional<std::int64_t> paidForCycle{};  // months covered; absent counts as 1 where payments are summed
  std::optional<std::string> userId{};         // owner id
  std::optional<std::string> propertyId{};
  std::optional<DateTime> updatedAt{};
  std::optional<std::string> createdBy{};

  bool operator==(const Payment&) const = default;
};

}  // namespace tenvora
