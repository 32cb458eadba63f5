#pragma once
#include <QString>

#include <optional>

#include "core/foundation/DateTime.h"

namespace tenvora {

// The lease form's field keys: edit modes and the field a validation names.
inline constexpr const char* kStartDateKey = "Contract Start Date";
inline constexpr const char* kDurationKey = "Contract Duration";
inline constexpr const char* kCycleKey = "Payment Cycle";
inline constexpr const char* kRentKey = "Rent Price";
inline constexpr const char* kGovernmentContractKey = "Government Contract";
inline constexpr const char* kSectionKey = "Edit Lease Details";

// The form's validators; each gives its translated message, or none.
std::optional<QString> validateLeaseStart(const std::optional<DateTime>& start);
std::optional<QString> validateLeaseDuration(bool durationMode, const QString& durationText,
                                             const std::optional<DateTime>& endDate);
std::optional<QString> validateLeaseCycle(const QString& cycleText);
std::optional<QString> validateLeaseRent(const QString& rentText);

// The "Contract Duration" field's value.
QString leaseEndText(bool durationMode, const QString& durationText, const std::optional<DateTime>& endDate);
// The "Rent Price" field's title: "Rent Price per 3 Month" or "Rent Price per Cycle".
QString leaseRentTitle(const QString& cycleText);
// The "Rent Price" field's value: the stored amount grouped, "notSet" when empty or unreadable.
QString leaseRentValue(const QString& rentText);

// A whole number typed in a field; none when it does not read.
std::optional<int> leaseIntOf(const QString& text);
// The rent text with every character but digits and "." removed, as a number; none when it does not read.
std::optional<double> leaseRentOf(const QString& text);

}  // namespace tenvora
