#pragma once
#include <optional>

#include "core/foundation/DateTime.h"
#include "core/foundation/Enums.h"

namespace tenvora {

// A start-end pair; normalized() keeps the start not after the end.
struct DateRange {
  DateTime start;
  DateTime end;

  DateRange normalized() const;
  // A start or end outside the bounds moves onto the nearer bound; then normalised.
  DateRange clampedTo(const std::optional<DateTime>& first, const std::optional<DateTime>& last) const;
  bool operator==(const DateRange&) const = default;
};

// The value moved onto the nearer bound when it lies outside them; an unset bound does not limit.
DateTime clampDate(const DateTime& value, const std::optional<DateTime>& first, const std::optional<DateTime>& last);

}  // namespace tenvora
