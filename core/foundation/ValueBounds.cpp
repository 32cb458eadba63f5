#include "core/foundation/ValueBounds.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/foundation/AppLog.h"

namespace tenvora {

std::optional<std::string> jsonBoundsExceeded(const Json& value, std::size_t maxDepth, std::size_t maxBytes) {
  std::vector<std::pair<const Json*, std::size_t>> pending{{&value, 0}};
  std::size_t bytes = 0;
  while (!pending.empty()) {
    const auto [node, depth] = pending.back();
    pending.pop_back();
    if (node->is_structured()) {
      if (depth + 1 > maxDepth) return "nested deeper than " + std::to_string(maxDepth) + " levels";
      bytes += 2;
      if (node->is_object()) {
        for (auto it = node->begin(); it != node->end() && bytes <= maxBytes; ++it) {
          bytes += it.key().size() + 4;
          pending.emplace_back(&it.value(), depth + 1);
        }
      } else {
        for (auto it = node->begin(); it != node->end() && bytes <= maxBytes; ++it) {
          bytes += 1;
          pending.emplace_back(&*it, depth + 1);
        }
      }
    } else if (node->is_string()) {
      bytes += node->get_ref<const std::string&>().size() + 2;
    } else {
      bytes += 8;
    }
    if (bytes > maxBytes) return "larger than " + std::to_string(maxBytes / 1024) + " KB";
  }
  return std::nullopt;
}

bool jsonTextDeeperThan(std::string_view text, std::size_t maxDepth) {
  std::size_t depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

namespace {

void boundColumns(Json& row) {
  for (auto it = row.begin(); it != row.end(); ++it) {
    // A list the reading dropped stays in its row as a discarded value: missing, as a dropped object is.
    if (it.value().is_discarded()) it.value() = nullptr;
    if (!it.value().is_structured()) continue;
    if (auto excess = jsonBoundsExceeded(it.value())) {
      appLog("⚠️ Dropped the backend value of \"" + it.key() + "\": " + *excess, LogLevel::warning);
      it.value() = nullptr;
    }
  }
}

}  // namespace

namespace {

// Elements one column value may have while it is read: far beyond any owner list or log metadata, few enough
// that building it stays quick (object keys are looked up one by one).
constexpr std::size_t kMaxJsonElements = 8192;

struct GuardState {
  int column = -1;  // the depth of the values that are kept or dropped whole; -1: found from the first event
  std::size_t elements = 0;
  bool overflow = false;
  bool dropped = false;
  std::string key;
};

// Drops, while the parser builds the tree, every column value that nests too deep or has too many elements. The
// parser still reads the rest of the text without recursion; nothing beyond the bounds is ever stored.
class ColumnGuard {
 public:
  explicit ColumnGuard(GuardState& state) : s_(&state) {}
  bool operator()(int depth, Json::parse_event_t event, Json& parsed) {
    using Event = Json::parse_event_t;
    GuardState& s = *s_;
    const bool opens = event == Event::object_start || event == Event::array_start;
    const bool closes = event == Event::object_end || event == Event::array_end;
    if (s.column < 0) {
      if (!opens) return true;
      s.column = event == Event::array_start ? 2 : 1;  // a list of rows, or one row
      return true;
    }
    if (depth < s.column) return true;
    if (depth == s.column && event == Event::key) {
      s.key = parsed.is_string() ? parsed.get<std::string>().substr(0, 64) : std::string();
      return true;
    }
    if (depth == s.column && event == Event::value) return true;  // a plain column value
    if (closes) {
      if (depth != s.column) return true;
      s.elements = 0;
      if (!s.overflow) return true;
      s.overflow = false;
      s.dropped = true;
      appLog("⚠️ Dropped the value of \"" + s.key + "\": nested deeper than " + std::to_string(kMaxJsonDepth) +
                 " levels or with more than " + std::to_string(kMaxJsonElements) + " elements",
             LogLevel::warning);
      return false;
    }
    if (s.overflow) return false;
    if (++s.elements > kMaxJsonElements || (opens && static_cast<std::size_t>(depth - s.column) >= kMaxJsonDepth)) {
      s.overflow = true;
      return false;
    }
    return true;
  }

 private:
  GuardState* s_;
};

// The text with every number that overflows a real replaced by null; none when there is none.
std::optional<std::string> withOverflowingNumbersAsNull(std::string_view text) {
  std::string out;
  bool changed = false;
  bool inString = false;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (inString) {
      out += c;
      if (c == '\\' && i + 1 < text.size()) out += text[++i];
      else if (c == '"') inString = false;
      ++i;
      continue;
    }
    if (c == '"') {
      inString = true;
      out += c;
      ++i;
      continue;
    }
    if (c == '-' || (c >= '0' && c <= '9')) {
      std::size_t end = i + 1;
      while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.' ||
                                   text[end] == 'e' || text[end] == 'E' || text[end] == '+' || text[end] == '-'))
        ++end;
      const std::string token(text.substr(i, end - i));
      if (!std::isfinite(std::strtod(token.c_str(), nullptr))) {
        out += "null";
        changed = true;
      } else {
        out += token;
      }
      i = end;
      continue;
    }
    out += c;
    ++i;
  }
  if (!changed) return std::nullopt;
  return out;
}

Json parseGuarded(std::string_view text, GuardState& state) {
  return Json::parse(text.begin(), text.end(), ColumnGuard(state), false);
}

}  // namespace

std::optional<Json> parseBackendJson(std::string_view text) {
  GuardState state;
  Json answer = parseGuarded(text, state);
  if (answer.is_discarded()) {
    auto tamed = withOverflowingNumbersAsNull(text);
    if (!tamed) return std::nullopt;
    state = {};
    answer = parseGuarded(*tamed, state);
    if (answer.is_discarded()) return std::nullopt;
    appLog("⚠️ Read backend numbers beyond the range of a real as missing", LogLevel::warning);
  }
  boundBackendRows(answer);
  return answer;
}

std::optional<Json> decodeBoundedJson(std::string_view text, std::string_view what, bool* dropped) {
  if (dropped) *dropped = false;
  // The empty values most stored rows hold, without the parser.
  if (text == "[]") return Json::array();
  if (text == "null") return Json(nullptr);
  auto drop = [&](const std::string& why) -> std::optional<Json> {
    appLog("⚠️ Dropped " + std::string(what) + ": " + why, LogLevel::warning);
    if (dropped) *dropped = true;
    return std::nullopt;
  };
  // Our own texts of bounded values are far smaller, escapes and all.
  if (text.size() > kMaxJsonBytes * 8) return drop(std::to_string(text.size()) + " bytes of JSON text");
  GuardState state;
  state.column = 0;  // the text is one value, kept or dropped whole
  Json out = parseGuarded(text, state);
  if (state.dropped) return drop("nested too deep or too many elements");
  if (out.is_discarded()) return std::nullopt;
  if (auto excess = jsonBoundsExceeded(out)) return drop(*excess);
  return out;
}

void boundBackendRows(Json& answer) {
  if (answer.is_object()) {
    boundColumns(answer);
    return;
  }
  if (!answer.is_array()) return;
  for (auto& row : answer) {
    if (row.is_object()) {
      boundColumns(row);
    } else if (row.is_structured()) {
      if (auto excess = jsonBoundsExceeded(row, kMaxJsonDepth - 1)) {
        appLog("⚠️ Dropped a backend row: " + *excess, LogLevel::warning);
        row = nullptr;
      }
    }
  }
}

void boundText(std::string& text, std::string_view what) {
  if (text.size() <= kMaxTextBytes) return;
  std::size_t cut = kMaxTextBytes;
  // Back to the first byte of a UTF-8 sequence, so the text stays valid.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  appLog("⚠️ Cut " + std::string(what) + " from " + std::to_string(text.size()) + " to " + std::to_string(cut) +
             " bytes",
         LogLevel::warning);
  text.resize(cut);
  text.shrink_to_fit();
}

std::optional<double> finiteAmount(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<DateTime> recordDate(std::optional<DateTime> date, std::string_view what) {
  if (!date) return date;
  const int year = date->year();
  if (year >= kFirstRecordYear && year <= kLastRecordYear) return date;
  appLog("⚠️ Read " + std::string(what) + " as missing: the year " + std::to_string(year) + " is outside any record",
         LogLevel::warning);
  return std::nullopt;
}

}  // namespace tenvora
