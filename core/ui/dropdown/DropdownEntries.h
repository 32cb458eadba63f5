#pragma once
#include <QString>

#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

#include "core/foundation/AppLog.h"
#include "core/ui/dropdown/DropdownCaption.h"

namespace tenvora {

enum class DropdownStyle { normal, search };

// "normal" is normal; every other text behaves as "search".
inline DropdownStyle dropdownStyleOf(const QString& style) {
  return style == "normal" ? DropdownStyle::normal : DropdownStyle::search;
}

// The choices of the open list of the "normal" style: items without repeats, the selected value
// added when missing, and "none" first when offered and something is selected.
template <class T>
std::vector<std::optional<T>> normalDropdownEntries(const std::vector<T>& items, const std::optional<T>& selected,
                                                    bool allowNone) {
  std::vector<std::optional<T>> out;
  for (const T& item : items)
    if (std::find(out.begin(), out.end(), std::optional<T>(item)) == out.end()) out.push_back(item);
  if (selected && std::find(out.begin(), out.end(), selected) == out.end()) out.push_back(selected);
  if (allowNone && selected) out.insert(out.begin(), std::nullopt);
  return out;
}

// The "search" style: the items as given, "none" first when offered.
template <class T>
std::vector<std::optional<T>> searchDropdownEntries(const std::vector<T>& items, bool allowNone) {
  std::vector<std::optional<T>> out;
  if (allowNone) out.push_back(std::nullopt);
  for (const T& item : items) out.push_back(item);
  return out;
}

template <class T>
std::vector<std::optional<T>> dropdownEntries(DropdownStyle style, const std::vector<T>& items,
                                              const std::optional<T>& selected, bool allowNone) {
  return style == DropdownStyle::normal ? normalDropdownEntries(items, selected, allowNone)
                                        : searchDropdownEntries(items, allowNone);
}

// Whether an entry passes the search text: blank text passes all; otherwise the caption contains
// the text, both lower-cased and trimmed.
template <class T>
bool matchesSearch(const std::optional<T>& entry, const QString& query) {
  if (query.trimmed().isEmpty()) return true;
  try {
    const QString caption = itemCaption(entry);
    const bool match = caption.toLower().trimmed().contains(query.toLower().trimmed());
    consoleLine(QStringLiteral("Search match: \"%1\" in \"%2\" = %3")
                    .arg(query, caption, match ? "true" : "false")
                    .toStdString());
    return match;
  } catch (const std::exception& error) {
    consoleLine("Search error for item " + (entry ? dropdownCaption(*entry).toStdString() : std::string("null")) +
                ": " + error.what());
    return true;
  }
}

}  // namespace tenvora
