/*
 * Builds the POST and DELETE requests for one record. Both address it through targetUrl, so the
 * key filter has the same form for either method.
 */
#include "core/data/repository/BackendWriteRequest.h"

#include <QUrl>

namespace tenvora {
namespace {
// Encoding the whole filter value keeps an id from breaking the query: "eq.a&b" becomes
// "eq.a%26b", so the "&" starts no new parameter.
std::string encoded(const std::string& value) {
  return QUrl::toPercentEncoding(QString::fromStdString(value)).toStdString();
}

std::string targetUrl(const std::string& backendUrl, const std::string& table, const std::string& keyColumn,
                      const std::string& id) {
  std::string base = backendUrl;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/rest/v1/" + table + "?" + keyColumn + "=" + encoded("eq." + id);
}
}  // namespace

HttpRequest backendUpsertRequest(const std::string& backendUrl, const std::string& table, const std::string& keyColumn,
                                 const std::string& id, const Json& row, const std::string& onConflict) {
  HttpRequest r;
  r.method = "POST";
  r.url = targetUrl(backendUrl, table, keyColumn, id);
  if (!onConflict.empty()) r.url += "&on_conflict=" + encoded(onConflict);
  r.setHeader("Content-Type", "application/json");
  // merge-duplicates makes the POST an upsert: an existing row is updated instead of failing as a
  // duplicate. return=minimal asks for no row in the answer.
  r.setHeader("Prefer", "resolution=merge-duplicates,return=minimal");
  r.body = row.dump();
  return r;
}

HttpRequest backendDeleteRequest(const std::string& backendUrl, const std::string& table, const std::string& keyColumn,
                                 const std::string& id) {
  HttpRequest r;
  r.method = "DELETE";
  r.url = targetUrl(backendUrl, table, keyColumn, id);
  r.setHeader("Prefer", "return=minimal");
  return r;
}

}  // namespace tenvora
