/*
 * Builds the text form of tab parameters by collecting one part per set member and joining them,
 * so unset members leave no trace.
 */
#include "core/ui/navigation/NavigationParams.h"

#include <vector>

namespace tenvora {
namespace {
const char* flag(bool v) { return v ? "true" : "false"; }
}  // namespace

std::string NavigationParams::text() const {
  std::vector<std::string> parts;
  if (catalogue) {
    parts.push_back(std::string("catalogue: {filterUnresolvedExpenses: ") + flag(catalogue->filterUnresolvedExpenses) +
                    ", resetView: " + flag(catalogue->resetView) + "}");
  }
  if (initialViewType) parts.push_back("initialViewType: " + enumTextForm(*initialViewType));
  if (initialSelectedMonth) parts.push_back("initialSelectedMonth: " + initialSelectedMonth->toIso8601());
  if (initialSelectedYear) parts.push_back("initialSelectedYear: " + initialSelectedYear->toIso8601());
  std::string out = "{";
  // The separator goes before every part but the first; with no parts the result is "{}", and two
  // parts give "{a, b}".
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? ", " : "") + parts[i];
  return out + "}";
}

}  // namespace tenvora
