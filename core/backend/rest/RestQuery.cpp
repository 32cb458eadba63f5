/*
 * Gathers the parts of a table request and writes them out as a URL. The setters keep plain text
 * and return the query for chaining; encoding happens once, when queryString joins the parts.
 * Filters and order terms add up, while columns, limit and offset replace their earlier value.
 */
#include "core/backend/rest/RestQuery.h"

#include <cctype>

namespace tenvora {

std::string percentEncode(std::string_view text, std::string_view keep) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // Unsigned, because std::isalnum is undefined for negative values and the shift below must give
  // an index from 0 to 15: byte 0xE9 becomes "%E9" through hex[14] and hex[9].
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' ||
        keep.find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string quoteListValue(std::string_view value) {
  std::string out = "\"";
  for (char c : value) {
    // The backslash is escaped too, or one at the end of a value would swallow the closing quote.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

RestQuery& RestQuery::select(std::string columns) {
  std::string compact;
  for (char c : columns)
    if (!std::isspace(static_cast<unsigned char>(c))) compact += c;
  // Blank text falls back to "*" but still counts as chosen, so a write target then names
  // "select=*".
  columns_ = compact.empty() ? "*" : compact;
  columnsSet_ = true;
  return *this;
}

// The values a and b,c give in.("a","b,c"). An empty list still sends "in.()" and does not drop
// the filter, which would widen the selection.
RestQuery& RestQuery::in(const std::string& column, const std::vector<std::string>& values) {
  std::string list = "in.(";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) list += ',';
    list += quoteListValue(values[i]);
  }
  return filter(column, list + ")");
}

RestQuery& RestQuery::order(const std::string& column, bool ascending, std::optional<bool> nullsFirst) {
  std::string term = column + (ascending ? ".asc" : ".desc");
  if (nullsFirst) term += *nullsFirst ? ".nullsfirst" : ".nullslast";
  order_.push_back(std::move(term));
  return *this;
}

RestQuery& RestQuery::offset(int rows) {
  offset_ = rows;
  return *this;
}

RestQuery& RestQuery::limit(int rows) {
  limit_ = rows;
  return *this;
}

// Two filters on one column are both kept and sent as a repeated key, which allows a range.
RestQuery& RestQuery::filter(const std::string& column, std::string opValue) {
  filters_.emplace_back(column, std::move(opValue));
  return *this;
}

std::string RestQuery::queryString(bool withSelect) const {
  std::string q;
  auto add = [&q](const std::string& key, const std::string& value) {
    if (!q.empty()) q += '&';
    q += percentEncode(key) + '=' + percentEncode(value);
  };
  if (withSelect) add("select", columns_);
  for (const auto& [column, opValue] : filters_) add(column, opValue);
  if (!order_.empty()) {
    std::string joined;
    // The first order call is the main sort and later ones break ties, as in "day.desc,id.asc";
    // the comma is encoded along with the rest.
    for (const auto& o : order_) joined += (joined.empty() ? "" : ",") + o;
    add("order", joined);
  }
  if (limit_) add("limit", std::to_string(*limit_));
  if (offset_) add("offset", std::to_string(*offset_));
  return q;
}

std::string RestQuery::url(const BackendConfig& config, bool forRead) const {
  // A read names its columns even when they are the default "*".
  const std::string q = queryString(forRead || columnsSet_);
  return config.restUrl() + "/" + percentEncode(table_) + (q.empty() ? "" : "?" + q);
}

}  // namespace tenvora
