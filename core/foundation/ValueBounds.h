#pragma once
// Bounds on what a value read from the backend (another user's input) or from a stored row may hold: far beyond
// any real record, small enough that no screen, copy or dump of it stalls or overflows the stack.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/foundation/DateTime.h"
#include "core/foundation/Json.h"

namespace tenvora {

inline constexpr std::size_t kMaxJsonDepth = 32;         // nesting levels of one stored JSON value
inline constexpr std::size_t kMaxJsonBytes = 64 * 1024;  // its size, about as JSON text
inline constexpr std::size_t kMaxTextBytes = 16 * 1024;  // one text field
inline constexpr int kFirstRecordYear = 1900;            // dates outside these years belong to no lease or log
inline constexpr int kLastRecordYear = 2200;
// Months one rent cycle or one payment may cover: a century, far beyond any lease.
inline constexpr std::int64_t kMaxCycleMonths = 1200;
// Months from the first to the last day a record can have: no schedule of a lease takes more steps.
inline constexpr std::int64_t kMaxLeaseMonths = std::int64_t{kLastRecordYear - kFirstRecordYear + 1} * 12;

// Why `value` is deeper or larger than the bounds, none when it fits. Walks without recursion and stops at the
// first excess, so it is safe on any tree the parser built.
std::optional<std::string> jsonBoundsExceeded(const Json& value, std::size_t maxDepth = kMaxJsonDepth,
                                              std::size_t maxBytes = kMaxJsonBytes);

// Whether JSON text opens more than `maxDepth` nested lists or objects, read without parsing (strings skipped), so
// that text too deep for any parser is refused before it is decoded.
bool jsonTextDeeperThan(std::string_view text, std::size_t maxDepth);

// JSON text decoded within the bounds; none when it is no JSON, and none with `dropped` set (and a log line naming
// `what`) when it is too long, too deep or too large.
std::optional<Json> decodeBoundedJson(std::string_view text, std::string_view what, bool* dropped = nullptr);

// A backend answer (one row, or a list of rows) parsed so that no column value is ever built deeper or larger than
// the bounds: such a value is dropped while it is read (its column reads as missing, the row is kept, a log line
// says so), and a number beyond the range of a real ("1e400") reads as null instead of making the whole answer
// unreadable. None when the text is no JSON.
std::optional<Json> parseBackendJson(std::string_view text);

// Sets every column of a parsed answer (one row, or each row of a list) whose value exceeds the bounds to null,
// with a log line; the rows themselves are kept.
void boundBackendRows(Json& answer);

// The text cut to kMaxTextBytes at a character boundary, with a log line naming `what`.
void boundText(std::string& text, std::string_view what);

// An amount that is a number: none for infinity and NaN.
std::optional<double> finiteAmount(double value);

// A date inside the years a record can have, none (logged with `what`) outside them.
std::optional<DateTime> recordDate(std::optional<DateTime> date, std::string_view what);

}  // namespace tenvora
