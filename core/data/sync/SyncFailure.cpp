#include "core/data/sync/SyncFailure.h"

#include <array>
#include <optional>
#include <string_view>

namespace tenvora {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Database codes by SQLSTATE class: 23 integrity, 22 data, 42 syntax/rights; 08 connection, 40 rollback,
// 53 resources, 57 operator intervention (statement time-out, shutdown).
std::optional<SyncErrorType> classOfCode(std::string_view code, int status) {
  if (code.empty()) return std::nullopt;
  if (code == "42501") return SyncErrorType::permanent;  // insufficient privilege / row-level security
  // The REST layer refused the request; on 401 (expired sign-in) or 5xx (database unreachable) the status decides.
  if (startsWith(code, "PGRST"))
    return status == 401 || status >= 500 ? std::nullopt : std::optional(SyncErrorType::permanent);
  if (code.size() != 5) return std::nullopt;
  static constexpr std::array<std::string_view, 3> kPermanent{"23", "22", "42"};
  static constexpr std::array<std::string_view, 4> kTransient{"08", "40", "53", "57"};
  for (auto prefix : kPermanent)
    if (startsWith(code, prefix)) return SyncErrorType::permanent;
  for (auto prefix : kTransient)
    if (startsWith(code, prefix)) return SyncErrorType::transient;
  return std::nullopt;
}

}  // namespace

std::string SyncFailure::text() const {
  std::string out = message.empty() ? std::string(answered() ? "backend error" : "no answer") : message;
  if (timedOut) out += " (timeout)";
  if (answered()) {
    out += " (status " + std::to_string(status);
    if (!code.empty()) out += ", code " + code;
    out += ")";
  }
  return out;
}

SyncErrorType classifySyncError(const SyncFailure& failure) {
  if (!failure.answered()) return SyncErrorType::transient;
  if (auto byCode = classOfCode(failure.code, failure.status)) return *byCode;
  const int s = failure.status;
  if (s >= 500) return SyncErrorType::transient;
  if (s == 408 || s == 413 || s == 429) return SyncErrorType::transient;  // 413: a smaller batch may pass
  if (s == 401) return SyncErrorType::unknown;  // an expired sign-in: the next refresh may cure it
  if (s == 400 || s == 403 || s == 404 || s == 405 || s == 406 || s == 409 || s == 422)
    return SyncErrorType::permanent;
  return SyncErrorType::unknown;
}

bool isPermissionRefusal(const SyncFailure& failure) {
  return failure.answered() && (failure.code == "42501" || failure.status == 403);
}

}  // namespace tenvora
