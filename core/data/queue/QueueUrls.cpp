/*
 * Reads back from a request URL which table and record it addresses, and picks the storage URLs
 * out of a backend row. Table names come from path segments, record ids from the key column's
 * query filter.
 */
#include "core/data/queue/QueueUrls.h"

#include <QUrl>
#include <QUrlQuery>

#include "core/data/queue/BackendTables.h"

namespace tenvora {
namespace {
// The length is passed along because a string_view need not end in a null character.
QUrl parse(std::string_view url) { return QUrl(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size()))); }

bool startsWithHttp(const Json& v) { return v.is_string() && v.get<std::string>().starts_with("http"); }
}  // namespace

std::optional<std::string> tableFromRestUrl(std::string_view url) {
  const QUrl u = parse(url);
  if (!u.isValid()) return std::nullopt;
  // Skipping empty parts drops the leading slash: "/rest/v1/tenants" gives rest, v1, tenants, and
  // index 2 is the table. A path with anything before "rest" yields none.
  const QStringList segments = u.path().split('/', Qt::SkipEmptyParts);
  if (segments.size() < 3 || segments[0] != "rest" || segments[1] != "v1") return std::nullopt;
  return segments[2].toStdString();
}

std::optional<std::string> eqFilterValue(std::string_view url, std::string_view parameter) {
  const QUrlQuery query(parse(url));
  const QString name = QString::fromUtf8(parameter.data(), static_cast<qsizetype>(parameter.size()));
  if (!query.hasQueryItem(name)) return std::nullopt;
  // Decoding comes first, then the operator is cut: "eq.a%26b" becomes "eq.a&b" and then "a&b". A
  // value without "eq." is returned whole.
  const std::string value = query.queryItemValue(name, QUrl::FullyDecoded).toStdString();
  const auto at = value.rfind("eq.");
  return at == std::string::npos ? value : value.substr(at + 3);
}

EntityRef entityRefFromRequest(std::string_view url) {
  const QStringList segments = parse(url).path().split('/');
  for (const auto& t : backendTables()) {
    // A table name counts anywhere in the path here, and the first match in backendTables() order
    // wins.
    if (!segments.contains(QString::fromUtf8(t.table.data(), static_cast<qsizetype>(t.table.size())))) continue;
    auto id = eqFilterValue(url, t.keyColumn);
    return {id ? *id : "unknown", std::string(t.modelType)};
  }
  return {"unknown", "Unknown"};
}

std::vector<std::string> remoteFileRefsOfRow(std::string_view table, const Json& row) {
  std::vector<std::string> out;
  if (!row.is_object()) return out;
  if (table == "properties") {
    auto it = row.find("property_picture_urls");
    // Entries that are not strings are kept as their JSON text.
    if (it != row.end() && it->is_array())
      for (const auto& v : *it) out.push_back(v.is_string() ? v.get<std::string>() : v.dump());
  } else if (table == "tenants") {
    for (const char* key : {"tenant_picture_url", "tenant_id_url"}) {
      auto it = row.find(key);
      if (it != row.end() && startsWithHttp(*it)) out.push_back(it->get<std::string>());
    }
  } else if (table == "lease_contracts") {
    auto it = row.find("government_contract_url");
    if (it != row.end() && startsWithHttp(*it)) out.push_back(it->get<std::string>());
  }
  return out;
}

}  // namespace tenvora
