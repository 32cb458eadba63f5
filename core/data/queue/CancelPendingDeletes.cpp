/*
 * Drops queued deletes that would remove records the backend has just returned. Rows of one
 * snapshot are matched by method, endpoint and the id in their key filter, and a match takes its
 * cascade group with it.
 */
#include "core/data/queue/CancelPendingDeletes.h"

#include <QUrl>

#include <algorithm>

#include "core/data/queue/QueueUrls.h"
#include "core/foundation/AppLog.h"

namespace tenvora {
namespace {
QUrl toUrl(std::string_view s) { return QUrl(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()))); }

// The query is left out because it carries the filter, which is compared separately.
bool sameEndpoint(const QUrl& a, const QUrl& b) {
  return a.scheme() == b.scheme() && a.host() == b.host() && a.port() == b.port() && a.path() == b.path();
}
}  // namespace

int cancelPendingDeletes(OfflineRequestQueue& queue, std::string_view backendUrl, std::string_view table,
                         std::string_view keyColumn, const std::vector<std::string>& ids) {
  if (ids.empty() || backendUrl.empty() || table.empty()) return 0;
  const auto rows = queue.queueRows();
  if (rows.empty()) return 0;
  // The leading slash makes resolved() replace any path in backendUrl while keeping its scheme,
  // host and port.
  const QUrl reference = toUrl(backendUrl).resolved(QUrl("/rest/v1/" + QString::fromUtf8(table.data(), table.size())));
  int removed = 0;
  for (const auto& row : rows) {
    if (row.requestMethod != "DELETE" || !sameEndpoint(toUrl(row.url), reference)) continue;
    const auto id = eqFilterValue(row.url, keyColumn);
    if (!id || std::find(ids.begin(), ids.end(), *id) == ids.end()) continue;
    const auto group = queue.groupOf(row.id);
    if (queue.deleteQueueRow(row.id)) {
      ++removed;
      appLog("❌ Cancelled pending DELETE for " + std::string(table) + "/" + *id, LogLevel::info);
    }
    // A cascade stands or falls whole: the backend keeps what the returning node carries.
    if (group) {
      // The matched row is already gone, so a group of three counts as 1 + 2 = 3. Its other rows
      // in the snapshot then delete nothing and are not counted twice.
      if (const int rest = queue.deleteGroup(*group); rest > 0) {
        removed += rest;
        appLog("❌ Cancelled " + std::to_string(rest) + " pending requests of the same cascade delete", LogLevel::info);
      }
    }
  }
  return removed;
}

}  // namespace tenvora
