/*
 * Serves table requests from the SQLite database and applies the row rules in code and SQL.
 * handle() finds the table and picks read, upsert, update or remove by method; errors thrown
 * beneath it become responses. Reads, updates and deletes start from scope(), the condition for
 * the rows a caller may see, and add the query's filters, with values bound in the order of their
 * marks. A write checks each row inside one transaction, commits, and only then passes its changes
 * to onCommit_. Throwing before the commit is how a write is refused as a whole.
 */
#include "tools/local_backend/RestService.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include "core/foundation/DateTime.h"
#include "tools/local_backend/Policies.h"
#include "tools/local_backend/RequestJson.h"
#include "tools/local_backend/StoredValues.h"

namespace tenvora::local {
namespace {
using sqlite::Value;
// Keys that addFilters() passes over. Any other key in a query must name a column of the table, or
// the request is answered with 400.
const std::set<std::string> kReservedParams = {"select", "order", "limit", "offset", "on_conflict", "columns"};

// Adds the quotes and nothing else, so a name has to come from the table definitions or have been
// matched against them first, as the callers do with column() or hasColumn().
std::string quoteId(const std::string& name) { return "\"" + name + "\""; }

ApiError badColumn(const TableDef& t, const std::string& column) {
  return {400, "42703", "column " + t.name + "." + column + " does not exist", "", ""};
}

// The status depends on the caller: 401 when anonymous, 403 when signed in but not allowed.
ApiError rlsError(const Caller& caller, const std::string& table) {
  return {caller.anon ? 401 : 403, "42501", "new row violates row-level security policy for table \"" + table + "\"",
          "", ""};
}

ApiError invalidInput(const std::string& type, const std::string& text) {
  return {400, type == "boolean" || type == "integer" || type == "double precision" ? "22P02" : "22007",
          "invalid input syntax for type " + type + ": \"" + text + "\"", "", ""};
}

// A filter or body text for a column.
Value textToValue(const ColumnDef& c, const std::string& text) {
  switch (c.kind) {
    case ColumnKind::boolean:
      // Booleans are bound as 1 and 0, the form valueToJson() turns back into true and false. Only
      // the two lower-case words are accepted.
      if (text == "true") return std::int64_t{1};
      if (text == "false") return std::int64_t{0};
      throw invalidInput("boolean", text);
    case ColumnKind::integer: {
      // stoll stops at the first character it cannot use, so used has to reach the end: "12abc"
      // gives 12 with used 2 of 5 and is refused. Text out of range throws, is caught here and
      // ends in the same 400 answer.
      size_t used = 0;
      try {
        const long long v = std::stoll(text, &used);
        if (used == text.size()) return static_cast<std::int64_t>(v);
      } catch (...) {
      }
      throw invalidInput("integer", text);
    }
    case ColumnKind::real: {
      size_t used = 0;
      try {
        const double v = std::stod(text, &used);
        if (used == text.size()) return v;
      } catch (...) {
      }
      throw invalidInput("double precision", text);
    }
    case ColumnKind::timestamp:
      // Parsed only to prove that it is a time; the text itself is what gets bound, in the form it
      // was sent.
      if (!DateTime::parse(text)) throw invalidInput("timestamp with time zone", text);
      return text;
    default: return text;
  }
}

Value jsonToValue(const ColumnDef& c, const Json& v) {
  // Tested before the kind, so null in a JSON column is stored as SQL NULL and not as the text
  // "null".
  if (v.is_null()) return sqlite::Null{};
  switch (c.kind) {
    case ColumnKind::json: return v.dump();
    case ColumnKind::boolean:
      if (v.is_boolean()) return std::int64_t{v.get<bool>() ? 1 : 0};
      if (v.is_string()) return textToValue(c, v.get<std::string>());
      throw invalidInput("boolean", v.dump());
    case ColumnKind::integer: {
      // 2^63: beyond it a whole double is no 64-bit count.
      constexpr double kBeyond = 9223372036854775808.0;
      if (v.is_number_integer()) return v.get<std::int64_t>();
      // A double without a fraction counts as an integer: 3.0 is stored as 3, while 3.5 falls
      // through to the error. The bound is tested before the cast, because casting a double
      // outside the 64-bit range is undefined.
      if (v.is_number_float() && std::floor(v.get<double>()) == v.get<double>() && std::fabs(v.get<double>()) < kBeyond)
        return static_cast<std::int64_t>(v.get<double>());
      if (v.is_string()) return textToValue(c, v.get<std::string>());
      throw invalidInput("integer", v.dump());
    }
    case ColumnKind::real:
      // What a row stores is a finite number, as the hosted backend's checks demand.
      if (v.is_number() && storableNumber(v.get<double>())) return v.get<double>();
      // Text is accepted for a number too, but is tested twice: once as text and once as the
      // double it yields.
      if (v.is_string() && storableNumberText(v.get<std::string>())) {
        Value value = textToValue(c, v.get<std::string>());
        if (storableNumber(std::get<double>(value))) return value;
      }
      throw invalidInput("double precision", v.is_string() ? v.get<std::string>() : v.dump());
    case ColumnKind::timestamp:
      if (v.is_string() && storableDateTime(v.get<std::string>())) return v.get<std::string>();
      throw invalidInput("timestamp with time zone", v.is_string() ? v.get<std::string>() : v.dump());
    case ColumnKind::text:
      if (v.is_string()) return v.get<std::string>();
      // Numbers and booleans are written out as text, so 5 becomes "5"; objects and arrays are
      // refused.
      if (v.is_number() || v.is_boolean()) return v.dump();
      throw invalidInput("text", v.dump());
  }
  return sqlite::Null{};
}

// The reverse of jsonToValue(). A stored value whose type does not fit the column's kind reads as
// null and does not fail the request, and whole numbers in a real column are widened to double.
Json valueToJson(const ColumnDef& c, const Value& v) {
  if (sqlite::isNull(v)) return Json();
  switch (c.kind) {
    case ColumnKind::boolean:
      return std::holds_alternative<std::int64_t>(v) ? Json(std::get<std::int64_t>(v) != 0) : Json();
    case ColumnKind::integer:
      if (std::holds_alternative<std::int64_t>(v)) return std::get<std::int64_t>(v);
      if (std::holds_alternative<double>(v)) return static_cast<std::int64_t>(std::get<double>(v));
      return Json();
    case ColumnKind::real:
      if (std::holds_alternative<double>(v)) return std::get<double>(v);
      if (std::holds_alternative<std::int64_t>(v)) return static_cast<double>(std::get<std::int64_t>(v));
      return Json();
    case ColumnKind::json:
      if (std::holds_alternative<std::string>(v)) {
        // Text that does not parse yields a discarded value, which is answered as null.
        Json parsed = Json::parse(std::get<std::string>(v), nullptr, false);
        return parsed.is_discarded() ? Json() : parsed;
      }
      return Json();
    default:
      if (std::holds_alternative<std::string>(v)) return std::get<std::string>(v);
      if (std::holds_alternative<std::int64_t>(v)) return std::to_string(std::get<std::int64_t>(v));
      return Json();
  }
}

// The elements of an "in" list: (a,"b,c",d). A quoted element may hold "," ")" and '\' escapes; a quote
// opens an element and closes it right before "," or the end.
std::vector<std::string> parseList(const std::string& text) {
  auto fail = [&text](const std::string& details) {
    return ApiError{400, "PGRST100", "failed to parse filter (in." + text + ")", details, ""};
  };
  if (text.size() < 2 || text.front() != '(' || text.back() != ')') throw fail("unexpected list syntax");
  std::vector<std::string> out;
  const std::string inner = text.substr(1, text.size() - 2);
  // "()" is a valid list without elements, different from "(\"\")", which holds one empty element.
  if (inner.empty()) return out;
  std::string cur;
  size_t k = 0;
  while (true) {
    // For ("b,c",d) the quoted branch collects b,c and stops behind the closing quote, where a
    // comma or the end must follow. The comma inside the quotes is thus kept as text.
    if (k < inner.size() && inner[k] == '"') {
      bool closed = false;
      for (++k; k < inner.size(); ++k) {
        // The backslash is dropped and the character after it kept, so an escaped quote does not
        // close the element.
        if (inner[k] == '\\' && k + 1 < inner.size()) {
          cur += inner[++k];
        } else if (inner[k] == '"') {
          closed = true;
          ++k;
          break;
        } else {
          cur += inner[k];
        }
      }
      if (!closed) throw fail("unterminated quote");
      if (k < inner.size() && inner[k] != ',') throw fail("unexpected text after a quoted element");
    } else {
      for (; k < inner.size() && inner[k] != ','; ++k) {
        if (inner[k] == '"') throw fail("unexpected quote inside an element");
        if (inner[k] == ')' || inner[k] == '(') throw fail("unexpected parenthesis inside an element");
        cur += inner[k];
      }
    }
    out.push_back(std::move(cur));
    cur.clear();
    // Tested after the push, so a trailing comma counts: "(a,)" gives "a" and then an empty
    // element.
    if (k >= inner.size()) break;
    ++k;  // the ","
  }
  return out;
}

std::string joinedKey(const std::vector<std::string>& cols) {
  std::string s;
  for (const auto& c : cols) s += (s.empty() ? "" : ",") + c;
  return s;
}

// Compares without regard to letter case. An empty second address matches nothing, not even
// another empty one, so an account without an address cannot match an empty one in a row. The
// unsigned char parameters matter because tolower is undefined for negative values.
bool sameAddress(const std::string& a, const std::string& b) {
  return !b.empty() && a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// An empty creator in a change names none: the stored one stays, as a retried insert of the app's sends it.
void withoutEmptyCreator(Json& changes) {
  if (auto it = changes.find("created_by"); it != changes.end() && it->is_null()) changes.erase(it);
}

// A write's body: invalid and too deeply nested JSON alike answer 400 before anything walks it.
Json bodyJson(const std::string& body) {
  const RequestJson read = readRequestJson(body);
  if (read.outcome == RequestJson::Outcome::tooDeep)
    throw ApiError{400, "PGRST102", "Empty or invalid json",
                   "The JSON nests deeper than " + std::to_string(kMaxJsonDepth) + " levels", ""};
  if (!read.ok()) throw ApiError{400, "PGRST102", "Empty or invalid json", "", ""};
  return read.value;
}

// A missing key, a null and a value that is not text all come back empty, so the id comparisons of
// the write rules treat the three alike.
std::string textOr(const Json& row, const std::string& key) {
  auto it = row.find(key);
  return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

// Splits before decoding, so an encoded "&" or "=" stays part of its value. Order and repeated
// keys are kept: "a=1&&b" gives ("a","1") and ("b",""), the empty part between the two "&" being
// dropped.
std::vector<std::pair<std::string, std::string>> parseQuery(const std::string& query) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t start = 0;
  while (start <= query.size() && !query.empty()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string part = query.substr(start, end - start);
    if (!part.empty()) {
      const size_t eq = part.find('=');
      out.emplace_back(formDecode(part.substr(0, eq)), eq == std::string::npos ? "" : formDecode(part.substr(eq + 1)));
    }
    start = end + 1;
  }
  return out;
}

// The parentheses keep an OR inside a fragment from loosening the conditions already there. The
// values must be given in the order of the fragment's marks, since they are appended to those
// bound before.
void RestService::Where::add(const std::string& fragment, std::vector<Value> values) {
  sql += " AND (" + fragment + ")";
  for (auto& v : values) params.push_back(std::move(v));
}

RestService::RestService(sqlite::Database& db, std::shared_ptr<Clock> clock, ChangeSink onCommit)
    : db_(db), clock_(std::move(clock)), onCommit_(std::move(onCommit)) {}

// Holds an entry for each name asked for, null where the row lacks it; a name asked for twice
// appears once.
Json RestService::rowToJson(const TableDef& t, const sqlite::Row& row, const std::vector<std::string>& columns) {
  Json out = Json::object();
  for (const auto& name : columns) {
    const ColumnDef* c = t.column(name);
    const Value* v = row.find(name);
    out[name] = c && v ? valueToJson(*c, *v) : Json();
  }
  return out;
}

ServerResponse RestService::handle(const ServerRequest& request, const Caller& caller, const std::string& table) {
  const TableDef* t = findTable(table);
  if (!t)
    return ApiError{404, "PGRST205", "Could not find the table 'public." + table + "' in the schema cache", "", ""}
        .toResponse();
  // The helpers below signal refusals by throwing ApiError, and this is where they turn into
  // answers. A new helper can throw from any depth, but work done before the throw must sit in a
  // transaction not yet committed.
  try {
    const Params params = parseQuery(request.query);
    // This media type asks for one bare object in place of an array, and any other number of rows
    // is then an error.
    const bool single = request.header("accept").find("application/vnd.pgrst.object+json") != std::string::npos;
    if (request.method == "GET" || request.method == "HEAD")
      return read(*t, params, caller, single, request.header("prefer").find("count=exact") != std::string::npos);
    if (request.method == "POST") return upsert(*t, request, params, caller);
    if (request.method == "PATCH") return update(*t, request, params, caller);
    if (request.method == "DELETE") return remove(*t, request, params, caller);
    return ApiError{405, "PGRST117", "Unsupported HTTP method: " + request.method, "", ""}.toResponse();
  } catch (const ApiError& e) {
    return e.toResponse();
  } catch (const sqlite::Error& e) {
    // SQLite names the broken constraint in its message, such as "UNIQUE constraint failed", so
    // the words in the text choose the code and status. A message with none of the three is
    // answered with 500.
    const std::string what = e.what();
    if (what.find("UNIQUE") != std::string::npos)
      return ApiError{409, "23505", "duplicate key value violates unique constraint \"" + table + "_key\"", what, ""}.toResponse();
    if (what.find("NOT NULL") != std::string::npos)
      return ApiError{400, "23502", "null value in column violates not-null constraint of table \"" + table + "\"", what, ""}
          .toResponse();
    if (what.find("FOREIGN KEY") != std::string::npos)
      return ApiError{409, "23503", "insert or update on table \"" + table + "\" violates foreign key constraint", what, ""}
          .toResponse();
    return ApiError{500, "XX000", what, "", ""}.toResponse();
  }
}

namespace {
// The SQL of a member's reach over the columns of the row being read; subqueries name their own tables.
std::string reachSql(MemberReach reach, const Caller& caller, std::vector<Value>& v) {
  // This helper and the two below add their values to v as well as returning text with marks. They
  // must therefore be called in the order in which their texts appear in the finished condition.
  const auto granted = [&] {
    v.push_back(caller.userId);
    return std::string("(SELECT property_id FROM user_property_access WHERE user_id = ?)");
  };
  // Starts from the granted nodes and climbs to their parents. With C under B under A, a grant on
  // C yields C, B and A, but nothing beneath C. UNION drops ids already found, which also ends the
  // recursion should the parents form a loop.
  const auto visibleNodes = [&] {
    v.push_back(caller.userId);
    return std::string(
        "(WITH RECURSIVE up(id) AS (SELECT property_id FROM user_property_access WHERE user_id = ?"
        " UNION SELECT p.parent_id FROM properties p JOIN up ON p.property_id = up.id WHERE p.parent_id IS NOT NULL)"
        " SELECT id FROM up)");
  };
  const auto readContracts = [&] {
    // The owner is pushed before visibleNodes() adds the member, matching the marks: first the
    // contract's user_id, then the grant lookup.
    v.push_back(caller.ownerId);
    const std::string nodes = visibleNodes();
    return "(SELECT contract_id FROM lease_contracts WHERE user_id = ? AND (property_id IS NULL OR property_id IN " +
           nodes + "))";
  };
  const auto unplacedOrVisible = [&] { return "\"property_id\" IS NULL OR \"property_id\" IN " + visibleNodes(); };
  switch (reach) {
    case MemberReach::grantedProperty: return "\"property_id\" IN " + granted();
    case MemberReach::visibleNode: {
      // A node the member made stays theirs only while its place does: a withdrawn grant above it takes it back.
      const std::string nodes = "\"property_id\" IN " + visibleNodes();
      // Pushed between the two node lookups, because its mark stands between theirs: the first
      // lookup has run on the line above and the second runs in the return below.
      v.push_back(caller.userId);
      return nodes + " OR (\"created_by\" = ? AND \"parent_id\" IN " + visibleNodes() + ")";
    }
    // A contract without a property is open to members of the owner, since there is no node to
    // judge it by.
    case MemberReach::contract: return unplacedOrVisible();
    case MemberReach::agreement: {
      // Either the row's own node or its contract opens it, so an agreement without a property can
      // still be reached through a contract the member reads.
      const std::string own = "\"property_id\" IN " + visibleNodes();
      return own + " OR \"contract_id\" IN " + readContracts();
    }
    case MemberReach::payment: {
      // Built before the owner is pushed and before readContracts() runs, giving four values in
      // the order of the marks: member, owner, owner, member.
      const std::string own = "\"property_id\" IN " + visibleNodes();
      v.push_back(caller.ownerId);
      const std::string contracts = readContracts();
      return own + " OR \"agreement_id\" IN (SELECT agreement_id FROM lease_agreements WHERE user_id = ? AND contract_id IN " +
             contracts + ")";
    }
    case MemberReach::tenant: {
      // Through contracts on granted nodes only: a contract on a node the member merely passes on the way down
      // (or on one whose grant was withdrawn) opens none of its tenant.
      const std::string own = "\"property_id\" IN " + visibleNodes();
      v.push_back(caller.ownerId);
      const std::string onGrants = granted();
      return own + " OR \"tenant_id\" IN (SELECT tenant_id FROM lease_contracts WHERE user_id = ? AND property_id IN " +
             onGrants + ")";
    }
    // The empty text tells scope() to add nothing beyond the owner test it already holds.
    case MemberReach::ownerRows: return {};
  }
  return {};
}
}  // namespace

std::string RestService::memberCondition(MemberReach reach, const Caller& caller, std::vector<Value>& values) const {
  return reachSql(reach, caller, values);
}

// The one definition of which rows a caller may see, shared by reads, updates, deletes, the merge
// half of an upsert, reference checks and rowVisible(). A change here moves all of them together.
RestService::Where RestService::scope(const TableDef& t, const Caller& caller) const {
  Where w;
  // Ahead of the anonymous test, so public tables can be read without signing in.
  if (t.scope == Scope::publicRead) return w;
  if (caller.anon) {
    // A false condition gives the anonymous caller an empty result instead of an error.
    w.add("0");
    return w;
  }
  switch (t.scope) {
    case Scope::portfolio:
      // Rows belong to the landlord's account, so landlord and members start from the same
      // ownerId; anyone but the landlord is then narrowed to the reach set for the table.
      w.add("\"user_id\" = ?", {caller.ownerId});
      if (!caller.isLandlord()) {
        std::vector<Value> values;
        const std::string condition = memberCondition(memberReadRule(t.name).reach, caller, values);
        if (!condition.empty()) w.add(condition, std::move(values));
      }
      break;
    case Scope::users:
      // Three ways to see a user: being that user, having created them, or having been created by
      // them.
      w.add("\"user_id\" = ? OR \"created_by\" = ? OR \"user_id\" = ?", {caller.userId, caller.userId, caller.createdBy});
      break;
    case Scope::access:
      // A landlord sees grants on properties they own and grants held by users they created;
      // anyone else sees only grants made to themselves.
      if (caller.isLandlord())
        w.add("\"property_id\" IN (SELECT property_id FROM properties WHERE user_id = ?) OR "
              "\"user_id\" IN (SELECT user_id FROM users WHERE created_by = ?)",
              {caller.userId, caller.userId});
      else
        w.add("\"user_id\" = ?", {caller.userId});
      break;
    case Scope::publicRead: break;
  }
  return w;
}

// Turns each parameter into one condition, joined by AND, so a column may be given twice to form a
// range. "not.gte.10" on price loses its "not.", splits into "gte" and "10", and becomes NOT
// ("price" >= ?) with 10 bound.
void RestService::addFilters(const TableDef& t, const Params& params, Where& where) const {
  for (const auto& [key, raw] : params) {
    if (kReservedParams.count(key)) continue;
    const ColumnDef* c = t.column(key);
    if (!c) throw badColumn(t, key);
    std::string value = raw;
    bool negate = false;
    if (value.rfind("not.", 0) == 0) {
      negate = true;
      value = value.substr(4);
    }
    // Only the first dot separates the operator, so "eq.a.b" compares with "a.b".
    const size_t dot = value.find('.');
    if (dot == std::string::npos)
      throw ApiError{400, "PGRST100", "failed to parse filter (" + raw + ")", "unexpected end of input expecting operator", ""};
    const std::string op = value.substr(0, dot), operand = value.substr(dot + 1);
    const std::string col = quoteId(key);
    std::string fragment;
    std::vector<Value> values;
    if (op == "eq" || op == "neq" || op == "gt" || op == "gte" || op == "lt" || op == "lte") {
      static const std::map<std::string, std::string> sqlOp = {{"eq", "="}, {"neq", "<>"}, {"gt", ">"},
                                                              {"gte", ">="}, {"lt", "<"}, {"lte", "<="}};
      fragment = col + " " + sqlOp.at(op) + " ?";
      // Converted by the column's kind, so "eq.abc" on an integer column is answered with 400 and
      // never reaches the database.
      values.push_back(textToValue(*c, operand));
    } else if (op == "like" || op == "ilike") {
      std::string pattern = operand;
      // "*" is the wildcard of the query form. "ilike.ab*" becomes LIKE with "ab%", whereas
      // "like.ab*" is turned back further down and bound to GLOB as "ab*".
      std::replace(pattern.begin(), pattern.end(), '*', '%');
      // like is case-sensitive (GLOB with "*"), ilike is not (LIKE with "%").
      fragment = op == "like" ? col + " GLOB ?" : col + " LIKE ?";
      if (op == "like") std::replace(pattern.begin(), pattern.end(), '%', '*');
      values.push_back(pattern);
    } else if (op == "is") {
      if (operand == "null") fragment = col + " IS NULL";
      else if (operand == "true") fragment = col + " = 1";
      else if (operand == "false") fragment = col + " = 0";
      else throw ApiError{400, "PGRST100", "failed to parse filter (" + raw + ")", "is accepts null, true or false", ""};
    } else if (op == "in") {
      const auto items = parseList(operand);
      // No value is in an empty list, so the condition is plainly false; behind "not." it becomes
      // NOT (0) and lets each row through.
      if (items.empty()) {
        fragment = "0";
      } else {
        fragment = col + " IN (";
        for (size_t k = 0; k < items.size(); ++k) {
          fragment += k ? ", ?" : "?";
          // Each element is bound on its own and converted like a single operand, so one bad
          // element refuses the whole filter.
          values.push_back(textToValue(*c, items[k]));
        }
        fragment += ")";
      }
    } else {
      throw ApiError{400, "PGRST100", "failed to parse filter (" + raw + ")", "unknown operator " + op, ""};
    }
    where.add(negate ? "NOT (" + fragment + ")" : fragment, std::move(values));
  }
}

// The last select parameter wins, and an empty one means all columns. The names are checked here,
// before the query runs, so an unknown column is answered with 400.
std::vector<std::string> RestService::selectColumns(const TableDef& t, const Params& params) const {
  std::vector<std::string> cols;
  std::string select = "*";
  for (const auto& [k, v] : params)
    if (k == "select") select = v;
  if (select.empty() || select == "*") {
    for (const auto& c : t.columns) cols.push_back(c.name);
    return cols;
  }
  size_t start = 0;
  while (start <= select.size()) {
    size_t end = select.find(',', start);
    if (end == std::string::npos) end = select.size();
    std::string name = select.substr(start, end - start);
    // Whitespace is removed throughout the name, so "id, name" and "id,name" select the same.
    name.erase(std::remove_if(name.begin(), name.end(), ::isspace), name.end());
    if (name == "*") {
      for (const auto& c : t.columns) cols.push_back(c.name);
    } else if (!name.empty()) {
      if (!t.hasColumn(name)) throw badColumn(t, name);
      cols.push_back(name);
    }
    start = end + 1;
  }
  return cols;
}

// Appends rowid after the requested terms: rows that tie would otherwise have no fixed order, and
// pages cut by limit and offset could repeat or miss some.
std::string RestService::orderBy(const TableDef& t, const Params& params) const {
  std::string order;
  for (const auto& [k, v] : params)
    if (k == "order") order = v;
  if (order.empty()) return " ORDER BY rowid";
  std::string sql;
  size_t start = 0;
  while (start <= order.size()) {
    size_t end = order.find(',', start);
    if (end == std::string::npos) end = order.size();
    const std::string term = order.substr(start, end - start);
    std::vector<std::string> parts;
    size_t p = 0;
    // Splits one term at its dots: "due.desc.nullslast" gives the column, the direction and the
    // place of nulls, and becomes "due" DESC NULLS LAST. Without the third part a descending term
    // puts nulls first and an ascending one puts them last.
    while (p <= term.size()) {
      size_t q = term.find('.', p);
      if (q == std::string::npos) q = term.size();
      parts.push_back(term.substr(p, q - p));
      p = q + 1;
    }
    if (!parts.empty() && !parts[0].empty()) {
      if (!t.hasColumn(parts[0])) throw badColumn(t, parts[0]);
      const bool desc = parts.size() > 1 && parts[1] == "desc";
      bool nullsFirst = desc;  // as the database orders by default
      // The whole term is searched, so "due.nullsfirst" works without a direction; if both words
      // appear, the later one wins.
      for (const auto& part : parts) {
        if (part == "nullsfirst") nullsFirst = true;
        if (part == "nullslast") nullsFirst = false;
      }
      sql += (sql.empty() ? " ORDER BY " : ", ") + quoteId(parts[0]) + (desc ? " DESC" : " ASC") +
             (nullsFirst ? " NULLS FIRST" : " NULLS LAST");
    }
    start = end + 1;
  }
  return sql.empty() ? " ORDER BY rowid" : sql + ", rowid";
}

// One parameter list serves both statements: scope and filter values come first and are enough for
// the count, then limit and offset are appended for the rows. The count therefore has to run
// before either is added.
ServerResponse RestService::read(const TableDef& t, const Params& params, const Caller& caller, bool single,
                                 bool counted) {
  const auto cols = selectColumns(t, params);
  Where w = scope(t, caller);
  addFilters(t, params, w);
  // Counted as the hosted REST layer counts: every row the filters select, whatever the limit and offset.
  std::optional<std::int64_t> total;
  if (counted)
    if (const auto n = db_.queryOne("SELECT COUNT(*) AS n FROM " + quoteId(t.name) + " WHERE " + w.sql, w.params))
      total = n->integer("n");
  std::int64_t first = 0;
  std::string sql = "SELECT * FROM " + quoteId(t.name) + " WHERE " + w.sql + orderBy(t, params);
  std::optional<std::int64_t> limit;
  // A negative count is no range; SQLite would read it as "no limit" or "no offset".
  const auto count = [](const std::string& name, const std::string& text) {
    // Borrows the integer conversion of a column, so text such as "ten" or "5x" gets the usual 400
    // answer.
    const auto n = std::get<std::int64_t>(textToValue(ColumnDef{name, ColumnKind::integer}, text));
    if (n < 0)
      throw ApiError{400, "PGRST103", "Requested range not satisfiable", "\"" + name + "\" must not be negative", ""};
    return n;
  };
  for (const auto& [k, v] : params)
    if (k == "limit") limit = count("limit", v);
  // The configured cap applies when no limit is given or a larger one is: with a cap of 100, a
  // limit of 500 becomes 100 and a limit of 20 stays.
  if (maxRows_ && (!limit || *limit > *maxRows_)) limit = *maxRows_;
  if (limit) {
    sql += " LIMIT ?";
    w.params.push_back(*limit);
  }
  for (const auto& [k, v] : params) {
    if (k == "offset") {
      // SQLite accepts OFFSET only after LIMIT, and -1 there means no limit.
      if (sql.find(" LIMIT ") == std::string::npos) sql += " LIMIT -1";
      sql += " OFFSET ?";
      first = count("offset", v);
      w.params.push_back(first);
    }
  }
  Json rows = Json::array();
  for (const auto& row : db_.query(sql, w.params)) rows.push_back(rowToJson(t, row, cols));
  if (total && !single) {
    ServerResponse r = ServerResponse::json(200, rows.dump());
    const std::string range =
        rows.empty() ? "*" : std::to_string(first) + "-" + std::to_string(first + std::int64_t(rows.size()) - 1);
    r.headers.emplace_back("Content-Range", range + "/" + std::to_string(*total));
    return r;
  }
  if (single) {
    // No row and several rows are refused alike, so a caller asking for one object never gets an
    // arbitrary first one.
    if (rows.size() != 1)
      throw ApiError{406, "PGRST116", "JSON object requested, multiple (or no) rows returned",
                     "The result contains " + std::to_string(rows.size()) + " rows", ""};
    return ServerResponse::json(200, rows[0].dump());
  }
  return ServerResponse::json(200, rows.dump());
}

// Checks each reference against a parent of the same owner, and afterwards whether the caller may
// read what is named. Both need the rows as they stand in the transaction, so a parent inserted
// earlier in the same request counts.
void RestService::checkForeignKeys(const TableDef& t, const Caller& caller, const Json& row) const {
  if (caller.anon) throw rlsError(caller, t.name);
  for (const auto& fk : t.foreignKeys) {
    auto it = row.find(fk.column);
    // An absent or null reference names nothing and passes; whether the column may be null is left
    // to the database.
    if (it == row.end() || it->is_null()) continue;
    const std::string value = it->is_string() ? it->get<std::string>() : it->dump();
    // Another owner's row is answered as a missing one, so the answer tells nothing about what exists.
    const std::string ownRow = fk.parentTable == "users"
                                   ? " AND (CASE WHEN role IS NULL OR role = 'landlord' THEN user_id ELSE created_by END) = ?"
                                   : " AND user_id = ?";
    // For a users parent the owner depends on the role: a landlord, or a user without a role, is
    // owned by their own id, and anyone else by the user who created them.
    if (!db_.queryOne("SELECT 1 FROM " + quoteId(fk.parentTable) + " WHERE " + quoteId(fk.parentColumn) + " = ?" + ownRow,
                      {value, caller.ownerId}))
      throw ApiError{409, "23503",
                     "insert or update on table \"" + t.name + "\" violates foreign key constraint \"" + t.name + "_" +
                         fk.column + "_fkey\"",
                     "Key (" + fk.column + ")=(" + value + ") is not present in table \"" + fk.parentTable + "\".", ""};
  }
  checkReadableReferences(t, caller, row);
}

void RestService::checkReadableReferences(const TableDef& t, const Caller& caller, const Json& row) const {
  // Naming a row is no way to read it: a contract naming a tenant would open the tenant to its writer. A row
  // made earlier in the same request is already stored here, and read by the same rule.
  for (const auto& ref : referenceColumns()) {
    if (ref.table != t.name) continue;
    auto it = row.find(ref.column);
    if (it == row.end() || it->is_null()) continue;
    const TableDef* parent = findTable(ref.parentTable);
    if (!parent) throw rlsError(caller, t.name);
    // Uses the parent's read condition together with its key, so for a member it is not enough
    // that the parent belongs to the same owner.
    Where w = scope(*parent, caller);
    w.add(quoteId(ref.parentColumn) + " = ?", {it->is_string() ? it->get<std::string>() : it->dump()});
    if (!db_.queryOne("SELECT 1 FROM " + quoteId(parent->name) + " WHERE " + w.sql + " LIMIT 1", w.params))
      throw rlsError(caller, t.name);
  }
}

// Looks through the foreign keys of the known tables for a row still pointing at this one, whoever
// owns it. Running before the DELETE lets the answer name the table and key that stand in the way.
void RestService::checkNoChildren(const TableDef& t, const Json& old) const {
  for (const auto& child : backendTables()) {
    for (const auto& fk : child.foreignKeys) {
      // Keys marked as cascading do not hold a delete back.
      if (fk.parentTable != t.name || fk.cascade) continue;
      auto it = old.find(fk.parentColumn);
      if (it == old.end() || it->is_null()) continue;
      const std::string value = it->is_string() ? it->get<std::string>() : it->dump();
      if (db_.queryOne("SELECT 1 FROM " + quoteId(child.name) + " WHERE " + quoteId(fk.column) + " = ? LIMIT 1", {value}))
        throw ApiError{409, "23503",
                       "update or delete on table \"" + t.name + "\" violates foreign key constraint \"" + child.name +
                           "_" + fk.column + "_fkey\" on table \"" + child.name + "\"",
                       "Key (" + fk.parentColumn + ")=(" + value + ") is still referenced from table \"" + child.name +
                           "\".",
                       ""};
    }
  }
}

// Decides on the full resulting row, with old as the stored one or null for an insert, and throws
// on refusal. A delete passes the stored row as both, which asks whether the caller could write it
// as it is.
void RestService::checkWrite(const TableDef& t, const Caller& caller, const Json& row, const Json* old) const {
  if (caller.anon || caller.blocked || t.scope == Scope::publicRead) throw rlsError(caller, t.name);
  switch (t.scope) {
    case Scope::portfolio: {
      if (old) {
        refuseFixedChange(t, row, *old);
        // A manager or assistant changes or removes only what they could have written: reading a row (an
        // ancestor of a grant, say) is not enough.
        if (!caller.isLandlord() && !passesInsertRule(t, caller, *old)) throw rlsError(caller, t.name);
      } else if (t.hasColumn("created_by") && textOr(row, "created_by") != caller.userId) {
        // A new row must name its writer as creator. upsert() fills in an empty creator before
        // calling, so what fails here is a row naming someone else.
        throw rlsError(caller, t.name);
      }
      // The place in the tree is checked for new nodes and for moves. An edit that leaves
      // parent_id alone skips it, so renaming a node needs no right to its parent from this check.
      if (t.name == "properties" && (!old || row.value("parent_id", Json()) != old->value("parent_id", Json())))
        checkTreePlace(caller, row);
      // Tested on the new state after the old one was tested above: a member can neither take a
      // row from a property they may not write nor move one there.
      if (!passesInsertRule(t, caller, row)) throw rlsError(caller, t.name);
      break;
    }
    case Scope::users: {
      if (old) refuseFixedChange(t, row, *old);
      // Narrower than reading: a landlord sees the users they created but changes only their own
      // row through this path.
      if (textOr(row, "user_id") != caller.userId) throw rlsError(caller, t.name);
      // Role, block and owner are the landlord's and the administrator's, never the user's own; the address
      // changes only through the e-mail change functions. A new row may carry the account's own address.
      for (const std::string& guarded : lockedColumns(t.name)) {
        // Without a stored row the guarded columns count as null, so an insert passes only when it
        // leaves them out, sends null, or carries the account's own address.
        Json before = old ? old->value(guarded, Json()) : Json();
        Json after = row.value(guarded, Json());
        if (!old && guarded == "email" && after.is_string() && sameAddress(after.get<std::string>(), caller.email))
          continue;
        if (t.column(guarded) && t.column(guarded)->kind == ColumnKind::boolean) {
          // Missing, null and false all become false, so a new row that says false for a guarded
          // flag is no change.
          before = before.is_boolean() && before.get<bool>();
          after = after.is_boolean() && after.get<bool>();
        }
        if (before != after)
          throw ApiError{403, "42501", "permission denied to change \"" + guarded + "\" of table \"users\"",
                         "Role, blocked state, owner and address of a user are not changed by the user.", ""};
      }
      break;
    }
    case Scope::access: {
      if (old) refuseFixedChange(t, row, *old);
      const std::string property = textOr(row, "property_id"), member = textOr(row, "user_id");
      if (!caller.isLandlord()) {
        // A member keeps access to a node they create: their own grant on it, as the app writes it on creation,
        // while they may write the node's place. Once the landlord withdraws the place, the grant stays withdrawn.
        const TableDef* properties = findTable("properties");
        const auto node = rowByKey(*properties, property);
        // Four conditions at once: the grant is for the caller, the node exists, it belongs to the
        // caller's owner and the caller created it, and the caller may still write its parent. The
        // existence test comes before node is dereferenced.
        if (member != caller.userId || !node || textOr(*node, "user_id") != caller.ownerId ||
            textOr(*node, "created_by") != caller.userId || !mayWritePlace(caller, textOr(*node, "parent_id")))
          throw rlsError(caller, t.name);
        break;
      }
      // Both ends of a grant must be the landlord's: the property one they own and the member one
      // they created.
      if (!db_.queryOne("SELECT 1 FROM properties WHERE property_id = ? AND user_id = ?", {property, caller.userId}) ||
          !db_.queryOne("SELECT 1 FROM users WHERE user_id = ? AND created_by = ?", {member, caller.userId}))
        throw rlsError(caller, t.name);
      break;
    }
    case Scope::publicRead: break;
  }
}

// The owner must match for anyone. A landlord then passes, as does a table without property_id;
// otherwise the member needs a grant on exactly the named node, or for a property on its parent.
// With a grant on A alone, B placed under A passes and C placed under B does not.
bool RestService::passesInsertRule(const TableDef& t, const Caller& caller, const Json& row) const {
  if (textOr(row, "user_id") != caller.ownerId) return false;
  if (caller.isLandlord() || !t.hasColumn("property_id")) return true;
  std::vector<std::string> candidates = {textOr(row, "property_id")};
  if (t.name == "properties") candidates.push_back(textOr(row, "parent_id"));
  for (const auto& p : candidates)
    if (!p.empty() &&
        db_.queryOne("SELECT 1 FROM user_property_access WHERE user_id = ? AND property_id = ?", {caller.userId, p}))
      return true;
  return false;
}

// Both sides go through the column's conversion before they are compared, and a missing column
// counts as null. A fixed column may therefore be sent along as long as its value stays the same.
void RestService::refuseFixedChange(const TableDef& t, const Json& row, const Json& old) const {
  // Compared as stored: 1 and "1" name the same integer key.
  const auto stored = [&t](const std::string& column, const Json& value) -> Value {
    try {
      return jsonToValue(*t.column(column), value);
    } catch (const ApiError&) {
      // A value the column cannot hold is compared by its JSON text, so it still differs from the
      // stored one and the change is refused here.
      return value.dump();
    }
  };
  for (const std::string& fixed : fixedColumns(t.name))
    if (stored(fixed, row.value(fixed, Json())) != stored(fixed, old.value(fixed, Json())))
      throw ApiError{403, "42501", "permission denied to change \"" + fixed + "\" of table \"" + t.name + "\"",
                     "Keys, owner, creator and the ids of a grant are set once.", ""};
}

// Whether the caller may put a node under this parent. An empty parent means the top of the tree,
// open to the landlord alone, and a parent that does not exist is refused for members.
bool RestService::mayWritePlace(const Caller& caller, const std::string& parent) const {
  if (caller.isLandlord()) return true;
  if (parent.empty()) return false;
  const TableDef* properties = findTable("properties");
  const auto place = rowByKey(*properties, parent);
  return place && passesInsertRule(*properties, caller, *place);
}

void RestService::checkTreePlace(const Caller& caller, const Json& row) const {
  // For A with B beneath it and C beneath B, moving A under C climbs from C through B to A, finds
  // the node itself and is refused. Moving a node under itself is caught at the first step, since
  // the climb begins with the parent.
  const std::string parent = textOr(row, "parent_id"), node = textOr(row, "property_id");
  if (parent.empty()) {
    // The root is the landlord's: a member's node keeps a place they may write.
    if (!mayWritePlace(caller, parent)) throw rlsError(caller, "properties");
    return;
  }
  // The new parent's ancestors, the parent itself included, as the tree stands: the node among them would be its
  // own ancestor.
  if (db_.queryOne("WITH RECURSIVE up(id) AS (SELECT ? UNION SELECT p.parent_id FROM properties p JOIN up ON "
                   "p.property_id = up.id WHERE p.parent_id IS NOT NULL) SELECT 1 FROM up WHERE id = ?",
                   {parent, node}))
    throw ApiError{400, "23514",
                   "new row for relation \"properties\" violates check constraint \"properties_parent_not_descendant\"",
                   "A property cannot be placed under itself or one of its descendants.", ""};
  // Comes after the loop test, so an impossible move is answered as such before the caller's
  // rights are looked at.
  if (!mayWritePlace(caller, parent)) throw rlsError(caller, "properties");
}

// Judges a row by its values and not by its rowid, so a row already deleted can still be tested.
// Subqueries in the condition do read the stored tables, so grants and contracts count as they are
// now.
bool RestService::rowVisible(const TableDef& t, const Caller& caller, const Json& row) const {
  if (t.scope == Scope::publicRead) return true;
  if (caller.anon || !row.is_object()) return false;
  // The same rule as a read: the scope's condition over the row's values as a one-row table.
  std::string columns;
  std::vector<Value> values;
  for (const auto& c : t.columns) {
    columns += (columns.empty() ? "? AS " : ", ? AS ") + quoteId(c.name);
    Value v = sqlite::Null{};
    // A column that is missing or does not convert stays NULL, which an equality test in the
    // condition does not match.
    if (auto it = row.find(c.name); it != row.end()) {
      try {
        v = jsonToValue(c, *it);
      } catch (const ApiError&) {
      }
    }
    values.push_back(std::move(v));
  }
  Where w = scope(t, caller);
  // The marks of the inner SELECT come first in the text, so the row's values are bound ahead of
  // those of the condition.
  for (auto& p : w.params) values.push_back(std::move(p));
  return db_.queryOne("SELECT 1 FROM (SELECT " + columns + ") WHERE " + w.sql, values).has_value();
}

// Turns the throwing check into yes or no. The row is passed as both old and new, so the fixed
// columns match and what remains is the caller's right to the row.
bool RestService::mayWriteRow(const TableDef& t, const Caller& caller, const Json& row) const {
  if (!rowVisible(t, caller, row)) return false;
  try {
    checkWrite(t, caller, row, &row);
    return true;
  } catch (const ApiError&) {
    return false;
  }
}

// Applies no scope: the row comes back whoever owns it, and the caller of this helper has to judge
// it.
std::optional<Json> RestService::rowByKey(const TableDef& t, const std::string& key) const {
  auto row = db_.queryOne("SELECT * FROM " + quoteId(t.name) + " WHERE " + quoteId(t.key) + " = ?", {key});
  if (!row) return std::nullopt;
  std::vector<std::string> cols;
  for (const auto& c : t.columns) cols.push_back(c.name);
  return rowToJson(t, *row, cols);
}

// Also without a scope. The write paths use it for the states before and after a change, which
// subscribers are given; a row that is gone gives null.
Json RestService::rowById(const TableDef& t, std::int64_t rowid) {
  auto row = db_.queryOne("SELECT * FROM " + quoteId(t.name) + " WHERE rowid = ?", {rowid});
  if (!row) return Json();
  std::vector<std::string> cols;
  for (const auto& c : t.columns) cols.push_back(c.name);
  return rowToJson(t, *row, cols);
}

// Reads the written rows again, so the answer shows what is stored, defaults included. Its callers
// run it before their commit: asking for a single object when several rows were written throws,
// and nothing is committed.
ServerResponse RestService::answerRows(const TableDef& t, const std::vector<std::int64_t>& rowids, const Params& params,
                                       const ServerRequest& request, int status) {
  const std::string prefer = request.header("prefer");
  const bool single = request.header("accept").find("application/vnd.pgrst.object+json") != std::string::npos;
  // Without a wish for the rows the answer has no body, 201 for an upsert and 204 for an update.
  if (prefer.find("return=representation") == std::string::npos && !single) return ServerResponse::empty(status == 201 ? 201 : 204);
  const auto cols = selectColumns(t, params);
  Json rows = Json::array();
  for (auto id : rowids) {
    auto row = db_.queryOne("SELECT * FROM " + quoteId(t.name) + " WHERE rowid = ?", {id});
    if (row) rows.push_back(rowToJson(t, *row, cols));
  }
  if (single) {
    if (rows.size() != 1)
      throw ApiError{406, "PGRST116", "JSON object requested, multiple (or no) rows returned",
                     "The result contains " + std::to_string(rows.size()) + " rows", ""};
    return ServerResponse::json(status, rows[0].dump());
  }
  return ServerResponse::json(status, rows.dump());
}

// Inserts the rows of the body, or merges or skips those that meet a stored one, as the Prefer
// header says. One bad row throws and the transaction is left uncommitted, so a request takes
// effect as a whole or not at all.
ServerResponse RestService::upsert(const TableDef& t, const ServerRequest& request, const Params& params,
                                   const Caller& caller) {
  Json body = bodyJson(request.body);
  // A single object becomes a list of one, and the loop below handles both forms.
  if (body.is_object()) body = Json::array({std::move(body)});
  if (!body.is_array()) throw ApiError{400, "PGRST102", "Empty or invalid json", "", ""};
  const std::string prefer = request.header("prefer");
  const bool merge = prefer.find("resolution=merge-duplicates") != std::string::npos;
  const bool ignore = prefer.find("resolution=ignore-duplicates") != std::string::npos;
  std::vector<std::string> conflict = {t.key};
  for (const auto& [k, v] : params) {
    if (k != "on_conflict") continue;
    conflict.clear();
    size_t s = 0;
    while (s <= v.size()) {
      size_t e = v.find(',', s);
      if (e == std::string::npos) e = v.size();
      std::string name = v.substr(s, e - s);
      if (!t.hasColumn(name)) throw badColumn(t, name);
      conflict.push_back(name);
      s = e + 1;
    }
    // The columns must be the key or one of the table's unique lists in the same order: where (a,
    // b) is unique, "a,b" is accepted and "b,a" is refused.
    bool known = conflict == std::vector<std::string>{t.key};
    for (const auto& u : t.uniques) known = known || u == conflict;
    if (!known)
      throw ApiError{400, "42P10", "there is no unique or exclusion constraint matching the ON CONFLICT columns", "", ""};
  }

  std::vector<std::int64_t> written;
  std::vector<ChangeRecord> changes;
  auto tx = db_.transaction();
  for (auto& row : body) {
    if (!row.is_object()) throw ApiError{400, "PGRST102", "All object keys must match", "", ""};
    // Keys are matched against the table before they are written into SQL as column names.
    for (auto it = row.begin(); it != row.end(); ++it)
      if (!t.hasColumn(it.key()))
        throw ApiError{400, "PGRST204", "Could not find the '" + it.key() + "' column of '" + t.name + "' in the schema cache",
                       "", ""};
    checkForeignKeys(t, caller, row);
    // A new row's empty creator is the caller; a merge into a stored row changes no creator.
    const bool keepsCreator = t.scope == Scope::portfolio && t.hasColumn("created_by") && !caller.anon;
    // A row with an absent or null conflict column is taken as new without a lookup, in line with
    // SQL, where NULL equals nothing.
    std::vector<Value> conflictValues;
    bool complete = true;
    for (const auto& c : conflict) {
      auto it = row.find(c);
      if (it == row.end() || it->is_null()) complete = false;
      else conflictValues.push_back(jsonToValue(*t.column(c), *it));
    }
    std::optional<std::int64_t> existing;
    if (complete) {
      std::string where;
      for (const auto& c : conflict) where += (where.empty() ? "" : " AND ") + quoteId(c) + " = ?";
      if (auto hit = db_.queryOne("SELECT rowid AS r FROM " + quoteId(t.name) + " WHERE " + where, conflictValues))
        existing = hit->integer("r");
    }
    if (existing) {
      // A skipped row is not added to written, so it appears neither in the answer nor among the
      // changes.
      if (ignore) continue;
      if (!merge) {
        std::string shown;
        for (const auto& v : conflictValues) shown += (shown.empty() ? "" : ", ") + (std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : std::to_string(std::get<std::int64_t>(v)));
        throw ApiError{409, "23505", "duplicate key value violates unique constraint \"" + t.name + "_pkey\"",
                       "Key (" + joinedKey(conflict) + ")=(" + shown + ") already exists.", ""};
      }
      // The stored row has to be visible to the caller before it is merged into; otherwise knowing
      // its key would be enough to reach it.
      Where visible = scope(t, caller);
      visible.add("rowid = ?", {*existing});
      if (!db_.queryOne("SELECT 1 FROM " + quoteId(t.name) + " WHERE " + visible.sql, visible.params))
        throw rlsError(caller, t.name);
      const Json old = rowById(t, *existing);
      if (keepsCreator) withoutEmptyCreator(row);
      // The rules judge the row as it will be, stored values overlaid with sent ones, while the
      // UPDATE below sets only the columns that were sent.
      Json merged = old;
      for (auto it = row.begin(); it != row.end(); ++it) merged[it.key()] = it.value();
      // Run again on the merged row, because references kept from the stored one were not part of
      // the first check.
      checkForeignKeys(t, caller, merged);
      checkWrite(t, caller, merged, &old);
      std::string set;
      std::vector<Value> values;
      for (auto it = row.begin(); it != row.end(); ++it) {
        set += (set.empty() ? "" : ", ") + quoteId(it.key()) + " = ?";
        values.push_back(jsonToValue(*t.column(it.key()), it.value()));
      }
      values.push_back(*existing);
      if (!set.empty()) db_.execute("UPDATE " + quoteId(t.name) + " SET " + set + " WHERE rowid = ?", values);
      written.push_back(*existing);
      changes.push_back({t.name, "UPDATE", rowById(t, *existing), old});
    } else {
      // Has to come before checkWrite(), which refuses a new row whose creator is not the caller.
      if (keepsCreator && row.value("created_by", Json()).is_null()) row["created_by"] = caller.userId;
      checkWrite(t, caller, row, nullptr);
      std::string cols, marks;
      std::vector<Value> values;
      for (auto it = row.begin(); it != row.end(); ++it) {
        cols += (cols.empty() ? "" : ", ") + quoteId(it.key());
        marks += marks.empty() ? "?" : ", ?";
        values.push_back(jsonToValue(*t.column(it.key()), it.value()));
      }
      // An empty object has no columns to list, and SQL has its own form for that.
      if (cols.empty()) db_.execute("INSERT INTO " + quoteId(t.name) + " DEFAULT VALUES");
      else db_.execute("INSERT INTO " + quoteId(t.name) + " (" + cols + ") VALUES (" + marks + ")", values);
      // Read straight after the INSERT, since the next one replaces it.
      written.push_back(db_.lastInsertRowId());
      changes.push_back({t.name, "INSERT", rowById(t, written.back()), Json::object()});
    }
  }
  ServerResponse answer = answerRows(t, written, params, request, 201);
  tx.commit();
  // Told after the commit, so listeners do not hear of rows that could still be rolled back.
  if (onCommit_ && !changes.empty()) onCommit_(std::move(changes));
  return answer;
}

// Collects the ids before anything is written. Setting status to "b" where status is "a" changes
// what the filter matches, and a list made beforehand is not disturbed by that.
std::vector<std::int64_t> RestService::visibleRowIds(const TableDef& t, const Caller& caller, const Params& params) {
  Where w = scope(t, caller);
  addFilters(t, params, w);
  std::vector<std::int64_t> ids;
  for (const auto& row : db_.query("SELECT rowid AS r FROM " + quoteId(t.name) + " WHERE " + w.sql + " ORDER BY rowid", w.params))
    ids.push_back(*row.integer("r"));
  return ids;
}

// Applies the same partial row to each row the filter finds within the caller's scope. Rows out of
// scope are passed over without an error, while a visible row the caller may not write refuses the
// whole request.
ServerResponse RestService::update(const TableDef& t, const ServerRequest& request, const Params& params,
                                   const Caller& caller) {
  Json body = bodyJson(request.body);
  if (!body.is_object()) throw ApiError{400, "PGRST102", "Empty or invalid json", "", ""};
  if (t.scope == Scope::portfolio && t.hasColumn("created_by")) withoutEmptyCreator(body);
  for (auto it = body.begin(); it != body.end(); ++it)
    if (!t.hasColumn(it.key()))
      throw ApiError{400, "PGRST204", "Could not find the '" + it.key() + "' column of '" + t.name + "' in the schema cache",
                     "", ""};
  if (caller.anon || t.scope == Scope::publicRead) {
    if (t.scope == Scope::publicRead) throw rlsError(caller, t.name);
  }
  auto tx = db_.transaction();
  const auto ids = visibleRowIds(t, caller, params);
  std::vector<ChangeRecord> changes;
  for (auto id : ids) {
    const Json old = rowById(t, id);
    // Judged as the complete row the update would leave, since the body may lack the owner and
    // property that the rules look at.
    Json merged = old;
    for (auto it = body.begin(); it != body.end(); ++it) merged[it.key()] = it.value();
    checkForeignKeys(t, caller, merged);
    checkWrite(t, caller, merged, &old);
    std::string set;
    std::vector<Value> values;
    for (auto it = body.begin(); it != body.end(); ++it) {
      set += (set.empty() ? "" : ", ") + quoteId(it.key()) + " = ?";
      values.push_back(jsonToValue(*t.column(it.key()), it.value()));
    }
    values.push_back(id);
    if (!set.empty()) db_.execute("UPDATE " + quoteId(t.name) + " SET " + set + " WHERE rowid = ?", values);
    changes.push_back({t.name, "UPDATE", rowById(t, id), old});
  }
  // Looks the rows up by id and not by the filter, so those that no longer match after the change
  // are still returned.
  ServerResponse answer = answerRows(t, ids, params, request, 200);
  tx.commit();
  if (onCommit_ && !changes.empty()) onCommit_(std::move(changes));
  return answer;
}

ServerResponse RestService::remove(const TableDef& t, const ServerRequest& request, const Params& params,
                                   const Caller& caller) {
  // Nobody deletes these rows: refused whether or not the filter finds any.
  if (t.scope == Scope::users || t.scope == Scope::publicRead) throw rlsError(caller, t.name);
  auto tx = db_.transaction();
  // A blocked caller's delete reaches no row, as the row policy keeps every row out of its reach.
  const auto ids = caller.blocked ? std::vector<std::int64_t>{} : visibleRowIds(t, caller, params);
  std::vector<ChangeRecord> changes;
  Json deleted = Json::array();
  const auto cols = selectColumns(t, params);
  for (auto id : ids) {
    const Json old = rowById(t, id);
    // With the same row as old and new, the fixed columns cannot differ; what is tested is whether
    // the caller may write this row.
    checkWrite(t, caller, old, &old);
    checkNoChildren(t, old);
    // Has to be read before the DELETE, as answerRows() could no longer find the row afterwards.
    if (auto row = db_.queryOne("SELECT * FROM " + quoteId(t.name) + " WHERE rowid = ?", {id}))
      deleted.push_back(rowToJson(t, *row, cols));
    db_.execute("DELETE FROM " + quoteId(t.name) + " WHERE rowid = ?", {id});
    // The full old row goes along, because who may hear of the delete can only be judged by its
    // values.
    changes.push_back({t.name, "DELETE", Json::object(), old});
  }
  tx.commit();
  if (onCommit_ && !changes.empty()) onCommit_(std::move(changes));
  const std::string prefer = request.header("prefer");
  if (prefer.find("return=representation") == std::string::npos) return ServerResponse::empty(204);
  return ServerResponse::json(200, deleted.dump());
}

ServerResponse RestService::rpc(const ServerRequest& request, const Caller& caller, const std::string& function) {
  (void)caller;  // every procedure here is open to any caller with the key
  // The arguments are read as every write's body is, though no procedure here takes any.
  if (!request.body.empty()) (void)bodyJson(request.body);
  // The function must be in the rule table and also have a body here; failing either gives the 404
  // below.
  if (findRule(procedureRules(), function) && function == "get_refresh_config") {
    Json answer;
    answer["server_now"] = clock_->nowUtc().toIso8601();
    // Seven days in seconds, 7 × 86400, the same span that the display value states in days; a
    // change to one needs the other changed too.
    answer["grace_period_seconds"] = 604800;
    answer["grace_period_display"] = Json{{"value", 7}, {"unit", "days"}};
    return ServerResponse::json(200, answer.dump());
  }
  return ApiError{404, "PGRST202", "Could not find the function public." + function + " without parameters in the schema cache",
                  "", ""}
      .toResponse();
}

}  // namespace tenvora::local
