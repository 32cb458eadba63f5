/*
 * Splits a unit's logs into open and resolved positions, summing and measuring in the same pass,
 * then sorts each list. Sorting moves only the positions, so bodyAdvance must be read by loaded
 * position, not by place in a sorted list.
 */
#include "features/details/presentation/logs/LogLists.h"

#include <QFontMetrics>

#include <algorithm>

namespace tenvora {

QString logBody(const PropertyLogEntity& log, LogType type) {
  return QString::fromStdString(type == LogType::expense ? log.title : log.description.value_or(log.title));
}

LogLists splitLogs(const std::vector<PropertyLogEntity>& logs, LogType type, const QFont& bodyFont) {
  LogLists out;
  const QFontMetrics metrics(bodyFont);
  out.bodyAdvance.reserve(logs.size());
  for (int i = 0; i < int(logs.size()); ++i) {
    const auto& log = logs[std::size_t(i)];
    if (log.resolvedAt) {
      out.resolved.push_back(i);
      out.resolvedSum += log.amount.value_or(0.0);
    } else {
      out.open.push_back(i);
      out.openSum += log.amount.value_or(0.0);
    }
    out.bodyAdvance.push_back(metrics.horizontalAdvance(logBody(log, type)));
  }
  const auto at = [&logs](int i) -> const PropertyLogEntity& { return logs[std::size_t(i)]; };
  // Comparing b with a puts the newest first, and the stable sort keeps loaded order for equal
  // times.
  std::stable_sort(out.open.begin(), out.open.end(), [&](int a, int b) { return at(b).createdAt < at(a).createdAt; });
  std::stable_sort(out.resolved.begin(), out.resolved.end(),
                   [&](int a, int b) { return *at(b).resolvedAt < *at(a).resolvedAt; });
  return out;
}

}  // namespace tenvora
