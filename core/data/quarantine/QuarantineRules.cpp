/*
 * Checks one quarantined row against a list of conditions and returns the reason for the first one
 * it breaks, or nothing if it meets them all. Method, owner, encoding and headers come before the
 * URL is parsed; the URL checks then build on each other, from host to table to key filter. The
 * table found there supplies the key column that the filter must name.
 */
#include "core/data/quarantine/QuarantineRules.h"

#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cctype>

#include "core/data/queue/BackendTables.h"
#include "core/data/queue/QueueUrls.h"
#include "core/foundation/Json.h"

namespace tenvora {
namespace {
QUrl strictUrl(std::string_view s) { return QUrl(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())), QUrl::StrictMode); }

std::string lower(std::string s) {
  // The unsigned char parameter matters: tolower is undefined for negative values other than EOF.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// The headers the repository's backend client stores with a write.
bool isKnownStoredHeader(const std::string& name) {
  static const std::vector<std::string> known{"content-type", "prefer", "accept", "content-profile",
                                              "accept-profile", "x-client-info"};
  return std::find(known.begin(), known.end(), lower(name)) != known.end();
}

std::optional<std::string> headersRefusal(const std::optional<std::string>& headers) {
  if (!headers) return std::nullopt;
  const Json object = Json::parse(*headers, nullptr, false);
  // Text that is not JSON parses to a discarded value, which is no object either and gets the same
  // reason.
  if (!object.is_object()) return "its headers are not a JSON object";
  for (const auto& [name, value] : object.items()) {
    if (!value.is_string()) return "its header \"" + name + "\" is not text";
    if (isCredentialHeader(name) || !isKnownStoredHeader(name)) return "it carries the injected header \"" + name + "\"";
  }
  return std::nullopt;
}
}  // namespace

std::optional<std::string> quarantineRowRefusal(const QueueRow& row, std::string_view backendUrl,
                                                std::string_view userId) {
  static const std::vector<std::string> methods{"POST", "PUT", "PATCH", "DELETE"};
  if (std::find(methods.begin(), methods.end(), row.requestMethod) == methods.end())
    return "its method \"" + row.requestMethod + "\" is not a write";
  // A row without an owner passes; the restore gives it this user's id.
  if (row.userId && *row.userId != userId) return "it belongs to another user";
  static const std::vector<std::string> encodings{"utf-8", "iso-8859-1", "us-ascii", "system"};
  if (row.encoding && std::find(encodings.begin(), encodings.end(), *row.encoding) == encodings.end())
    return "its encoding is unknown";
  if (auto reason = headersRefusal(row.headers)) return reason;

  const QUrl url = strictUrl(row.url);
  const QUrl backend = strictUrl(backendUrl);
  if (!url.isValid() || !backend.isValid() || backend.scheme().isEmpty())
    return "its URL \"" + row.url + "\" does not parse";
  // port() is -1 when a URL names none, so a written-out default port does not match a backend URL
  // without one.
  if (url.scheme() != backend.scheme() || url.host() != backend.host() || url.port() != backend.port() ||
      !url.userInfo().isEmpty() || url.hasFragment())
    return "its URL \"" + row.url + "\" is not on the configured backend";
  const auto table = tableFromRestUrl(row.url);
  const auto* known = table ? backendTableByName(*table) : nullptr;
  if (!known) return "its URL \"" + row.url + "\" names no known table";
  // The leading slash replaces the backend URL's own path, and the comparison is exact, so further
  // path segments are refused.
  if (url.path() != backend.resolved(QUrl("/rest/v1/" + QString::fromStdString(*table))).path())
    return "its URL \"" + row.url + "\" is not the table's REST path";
  const QUrlQuery query(url);
  const QString keyColumn = QString::fromUtf8(known->keyColumn.data(), known->keyColumn.size());
  const auto id = eqFilterValue(row.url, known->keyColumn);
  // "eq.5" passes; "neq.5" or a missing filter, read as empty text, does not.
  if (!id || id->empty() || !query.queryItemValue(keyColumn, QUrl::FullyDecoded).startsWith("eq."))
    return "its URL \"" + row.url + "\" has no key filter";
  return std::nullopt;
}

}  // namespace tenvora
