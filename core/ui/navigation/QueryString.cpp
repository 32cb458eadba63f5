/*
 * Splits a location into path and query, then the query into decoded key and value pairs.
 */
#include "core/ui/navigation/QueryString.h"

#include <QByteArray>

namespace tenvora {
namespace {
std::string decode(const std::string& s) { return QByteArray::fromPercentEncoding(QByteArray::fromStdString(s)).toStdString(); }
}  // namespace

std::map<std::string, std::string> parseQueryString(const std::string& text) {
  std::map<std::string, std::string> out;
  size_t start = 0;
  // The bound includes text.size(), where substr yields an empty piece; having no "=", it is
  // skipped, as with "a=1&".
  while (start <= text.size()) {
    size_t end = text.find('&', start);
    if (end == std::string::npos) end = text.size();
    const std::string piece = text.substr(start, end - start);
    const size_t eq = piece.find('=');
    if (eq != std::string::npos && piece.find('=', eq + 1) == std::string::npos) {
      // Decoding follows splitting, so "a=x%26y" gives "x&y" rather than two pieces.
      out[decode(piece.substr(0, eq))] = decode(piece.substr(eq + 1));
    }
    start = end + 1;
  }
  return out;
}

ParsedLocation parseLocation(const std::string& location) {
  std::string rest = location;
  // The fragment goes first, so a "?" inside it starts no query.
  if (const size_t hash = rest.find('#'); hash != std::string::npos) rest.resize(hash);
  const size_t q = rest.find('?');
  if (q == std::string::npos) return {rest, {}};
  return {rest.substr(0, q), parseQueryString(rest.substr(q + 1))};
}

}  // namespace tenvora
