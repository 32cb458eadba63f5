#include "features/details/presentation/logs/LogLists.h"

#include <algorithm>

namespace tenvora {

LogLists splitLogs(const std::vector<PropertyLogEntity>& logs) {
  LogLists out;
  for (int i = 0; i < int(logs.size()); ++i) {
    const auto& log = logs[std::size_t(i)];
    if (log.resolvedAt) {
      out.resolved.push_back(i);
      out.resolvedSum += log.amount.value_or(0.0);
    } else {
      out.open.push_back(i);
      out.openSum += log.amount.value_or(0.0);
    }
  }
  const auto at = [&logs](int i) -> const PropertyLogEntity& { return logs[std::size_t(i)]; };
  std::stable_sort(out.open.begin(), out.open.end(), [&](int a, int b) { return at(b).createdAt < at(a).createdAt; });
  std::stable_sort(out.resolved.begin(), out.resolved.end(),
                   [&](int a, int b) { return *at(b).resolvedAt < *at(a).resolvedAt; });
  return out;
}

}  // namespace tenvora
