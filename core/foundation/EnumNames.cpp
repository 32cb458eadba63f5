/*
 * Turns the stringified value list of an enumeration into trimmed names and compares names without
 * regard to case. The returned views point into the text passed in, which must outlive them; the
 * enumeration macro passes a string literal.
 */
#include "core/foundation/EnumNames.h"

#include <cctype>

namespace tenvora::detail {

std::vector<std::string_view> splitEnumNames(std::string_view list) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(',', start);
    if (end == std::string_view::npos) end = list.size();
    std::string_view item = list.substr(start, end - start);
    while (!item.empty() && std::isspace(static_cast<unsigned char>(item.front()))) item.remove_prefix(1);
    while (!item.empty() && std::isspace(static_cast<unsigned char>(item.back()))) item.remove_suffix(1);
    // Empty items, as after a trailing comma, are dropped, so an index still matches its enum
    // value.
    if (!item.empty()) out.push_back(item);
    start = end + 1;
  }
  return out;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace tenvora::detail
