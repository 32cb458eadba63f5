/*
 * Answers the shared rule cases from a real PostgreSQL database through libpq. The constructor
 * connects and loads the fixture as the connecting role, keeping the last error it met. For each
 * case, run opens a transaction, takes on the caller's role and claims, lets statement build and
 * send the SQL, reads back a column if the case asks for one, and rolls everything back. All SQL
 * goes through exec on the one connection, so role, savepoints and transaction carry over from
 * call to call and their order matters.
 */
#include "tests/backend/postgres/PostgresBackend.h"

#include "core/foundation/Uuid.h"

namespace tenvora::test::rules {
namespace {
// Quoting keeps the letter case and allows reserved words as names. The name must not itself
// contain a double quote.
std::string quoteId(const std::string& name) { return "\"" + name + "\""; }

// The columns of a row, for an insert's column list.
std::string columnList(const Json& row, const std::string& prefix = {}) {
  // A row with the keys a and b and the prefix "r." gives r."a", r."b"; the order is that of the
  // JSON object, so two calls on the same row line up.
  std::string cols;
  for (auto it = row.begin(); it != row.end(); ++it) cols += (cols.empty() ? "" : ", ") + prefix + quoteId(it.key());
  return cols;
}

// Translates SQLSTATE codes into the outcomes the rule table knows: 42501 is insufficient
// privilege, class 22 covers bad data, 23502, 23505 and 23514 are the not-null, unique and check
// constraints, and 42883 is an undefined function. Anything else is an error, so an unexpected
// failure is never taken for a refusal.
Answer failure(const PostgresBackend::Result& r) {
  const std::string said = r.state + " " + r.message;
  if (r.state == "42501") return outcome(Outcome::refused, said);
  // PostgreSQL uses one code for both directions of a foreign key failure. Only the detail text
  // tells a parent still in use from a missing one, so this relies on the server's messages being
  // in English.
  if (r.state == "23503")
    return outcome(
        r.detail.find("still referenced") != std::string::npos ? Outcome::stillReferenced : Outcome::notPresent, said);
  if (r.state.rfind("22", 0) == 0 || r.state == "23502" || r.state == "23505" || r.state == "23514")
    return outcome(Outcome::invalid, said);
  if (r.state == "42883") return outcome(Outcome::unknown, said);
  return outcome(Outcome::error, said);
}
}  // namespace

PostgresBackend::PostgresBackend(const std::string& conninfo) {
  // libpq returns a connection object even when connecting fails; the message is read from it
  // here, and the destructor still has to release it.
  conn_ = PQconnectdb(conninfo.c_str());
  if (PQstatus(conn_) != CONNECTION_OK) {
    error_ = std::string("cannot connect: ") + PQerrorMessage(conn_);
    return;
  }
  // The ids are new on each run and are filled in by position, so their order must follow the
  // members of Accounts.
  ids_ = {newUuid(), newUuid(), newUuid(), newUuid(), newUuid(), newUuid()};
  const std::string former = newUuid();
  // The newcomer has an account (the address its first "users" row names) and no "users" row.
  for (const std::string& id : {ids_.owner, ids_.second, ids_.member, ids_.colleague, ids_.blocked, former})
    if (auto r = exec("insert into auth.users (id) values ($1::uuid)", {id}); !r.ok) error_ = r.message;
  if (auto r = exec("insert into auth.users (id, email) values ($1::uuid, 'newcomer@example.com')", {ids_.newcomer}); !r.ok)
    error_ = r.message;
  // Each insert is a transaction of its own, so a row that refers to another must come after it in
  // the list.
  for (const auto& f : fixtureRows()) {
    const Json row = resolve(f.row, ids_);
    // json_populate_record turns the JSON values into the column types. Naming only the row's own
    // keys leaves the other columns to their defaults; selecting the whole record would write
    // nulls into them.
    const auto r =
        exec("insert into public." + quoteId(f.table) + " (" + columnList(row) + ") select " + columnList(row, "r.") +
                 " from json_populate_record(null::public." + quoteId(f.table) + ", $1::json) r",
             {row.dump()});
    // Loading goes on after a failure and a later one replaces the text, so error() reports the
    // last problem and ok() is false after any.
    if (!r.ok) error_ = f.table + ": " + r.message;
  }
  // Each account's address is its row's, as the account functions make them.
  if (auto r = exec("update auth.users a set email = u.email from public.users u where u.user_id = a.id::text"); !r.ok)
    error_ = "addresses: " + r.message;
  for (const auto& o : fixtureObjects()) {
    const auto r = exec("insert into storage.objects (bucket_id, name, owner) values ($1, $2, $3::uuid)",
                        {o.bucket, o.path, ids_.owner});
    if (!r.ok) error_ = o.path + ": " + r.message;
  }
  const FixtureObject& unfiled = membersUnfiledObject();
  if (auto r = exec("insert into storage.objects (bucket_id, name, owner) values ($1, $2, $3::uuid)",
                    {unfiled.bucket, unfiled.path, ids_.member});
      !r.ok)
    error_ = unfiled.path + ": " + r.message;
  // An assistant's upload, then the landlord removes the assistant (the function deletes the "users" row).
  const FixtureObject& f = formerMembersObject();
  // The elements of a braced list are evaluated from left to right, so the user is added, uploads
  // and is deleted in that order, all before the loop body first runs.
  for (const auto& r :
       {exec("insert into public.users (user_id, email, role, created_by) values ($1, 'former@example.com', "
             "'assistant', $2)",
             {former, ids_.owner}),
        exec("insert into storage.objects (bucket_id, name, owner) values ($1, $2, $3::uuid)", {f.bucket, f.path, former}),
        exec("delete from public.users where user_id = $1", {former})})
    if (!r.ok) error_ = "removed assistant: " + r.message;
}

PostgresBackend::~PostgresBackend() {
  if (conn_) PQfinish(conn_);
}

// Sends one statement with its parameters as text. No parameter types are given, so the server
// infers them, and the SQL casts where text would not do, as in $1::uuid. A null cannot be passed
// as a parameter.
PostgresBackend::Result PostgresBackend::exec(const std::string& sql, const std::vector<std::string>& params) {
  std::vector<const char*> values;
  // These pointers borrow from params, which outlives the call below.
  for (const auto& p : params) values.push_back(p.c_str());
  PGresult* res =
      PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
  Result out;
  const auto status = PQresultStatus(res);
  out.ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
  if (!out.ok) {
    const auto field = [&](int code) {
      const char* v = PQresultErrorField(res, code);
      return std::string(v ? v : "");
    };
    out.state = field(PG_DIAG_SQLSTATE);
    out.message = field(PG_DIAG_MESSAGE_PRIMARY);
    out.detail = field(PG_DIAG_MESSAGE_DETAIL);
    // A lost connection leaves no message in the result, so the connection's own is used.
    if (out.message.empty()) out.message = PQerrorMessage(conn_);
  } else if (status == PGRES_TUPLES_OK) {
    // Only the first column is kept, and a null becomes "(none)" so that it differs from an empty
    // text.
    for (int k = 0; k < PQntuples(res); ++k)
      out.values.push_back(PQgetisnull(res, k, 0) ? "(none)" : PQgetvalue(res, k, 0));
  } else {
    // Without returned rows only their number is known: an insert of three rows gives three empty
    // strings, and commands such as begin, which report no count, give none.
    const std::string tuples = PQcmdTuples(res);
    if (!tuples.empty()) out.values.assign(static_cast<size_t>(std::stoi(tuples)), std::string());
  }
  PQclear(res);
  return out;
}

// Runs one case inside a transaction that always ends in a rollback, so no case sees another's
// changes and the cases can run in any order.
Answer PostgresBackend::run(const Case& c) {
  exec("begin");
  const bool anon = c.actor == Actor::anonymous;
  Json claims = Json{{"role", anon ? "anon" : "authenticated"}};
  // An anonymous caller gets a role but no sub, so the rules find no user id in the claims.
  if (!anon) claims["sub"] = ids_.of(c.actor);
  Answer a;
  const auto role = exec(std::string("set local role ") + (anon ? "anon" : "authenticated"));
  const auto set = exec("select set_config('request.jwt.claims', $1, true)", {claims.dump()});
  if (!role.ok || !set.ok)
    a = outcome(Outcome::error, role.message + set.message);
  else {
    // Lets the transaction continue after a refused statement; otherwise the read of the row below
    // would fail as well.
    exec("savepoint statement");
    a = statement(c);
    if (a.outcome != Outcome::rows) exec("rollback to savepoint statement");
  }
  if (!c.after.empty()) {
    // Read as the table owner: the row as it is, whoever may see it.
    const size_t one = c.after.find('/'), two = c.after.rfind('/');
    // For "properties/p1/name" the slashes are at 10 and 13, giving the table properties, the key
    // p1 and the column name. Since the last slash is searched from the end, a key may contain
    // slashes itself.
    const std::string table = c.after.substr(0, one);
    exec("reset role");
    const auto r = exec("select " + quoteId(c.after.substr(two + 1)) + "::text from public." + quoteId(table) +
                            " where " + quoteId(keyOf(table)) + "::text = $1",
                        {c.after.substr(one + 1, two - one - 1)});
    // Keeps three cases apart: the read failed, the row no longer exists, or its value, with
    // "(none)" for a null.
    a.after = !r.ok ? "error: " + r.message : r.values.empty() ? "(gone)" : r.values[0];
  }
  exec("rollback");
  return a;
}

// Builds the SQL for one operation and turns its result into an answer. It expects run to have set
// the role and claims, and leaves undoing a failure to it.
Answer PostgresBackend::statement(const Case& c) {
  const std::string table = "public." + quoteId(c.target);
  const std::string key = quoteId(keyOf(c.target));
  // Collects into a set, so neither row order nor repeated values affect the comparison between
  // backends.
  const auto keys = [](const Result& r) { return rows(std::set<std::string>(r.values.begin(), r.values.end())); };
  const auto populated = [&](const Json& row) {
    return " select " + columnList(row, "r.") + " from json_populate_record(null::" + table + ", $1::json) r";
  };
  Result r;
  switch (c.op) {
    case Op::read:
      r = c.key.empty() ? exec("select " + key + "::text from " + table)
                        : exec("select " + key + "::text from " + table + " where " + key + "::text = $1", {c.key});
      return r.ok ? keys(r) : failure(r);
    case Op::readColumn: {
      // The key has the form "p1/name": the row's key before the first slash and the column after
      // it. The answer then holds the column's value, not the key.
      const std::string id = c.key.substr(0, c.key.find('/')), column = quoteId(c.key.substr(c.key.find('/') + 1));
      r = exec("select " + column + "::text from " + table + " where " + key + "::text = $1", {id});
      return r.ok ? keys(r) : failure(r);
    }
    case Op::insert:
    case Op::upsert: {
      // Without a returned representation, as the app asks; a returned row would also need the read rule.
      std::string sql = "insert into " + table + " (" + columnList(c.row) + ")" + populated(c.row);
      if (c.op == Op::upsert) {
        // Sets every column the row names, the key included, to the value that was offered for
        // insertion.
        std::string set;
        for (auto it = c.row.begin(); it != c.row.end(); ++it)
          set += (set.empty() ? "" : ", ") + quoteId(it.key()) + " = excluded." + quoteId(it.key());
        sql += " on conflict (" + key + ") do update set " + set;
      }
      r = exec(sql, {c.row.dump()});
      if (!r.ok) return failure(r);
      const std::string k = keyOf(c.target);
      // The insert returns nothing, so the key is taken from the case itself. A string is read
      // with get because dump would add quotes, while a number such as 7 is dumped as 7. "(new)"
      // stands for a key the database made.
      return rows(
          {c.row.contains(k) ? (c.row[k].is_string() ? c.row[k].get<std::string>() : c.row[k].dump()) : "(new)"});
    }
    case Op::update: {
      std::string set;
      for (auto it = c.row.begin(); it != c.row.end(); ++it)
        set += (set.empty() ? "" : ", ") + quoteId(it.key()) + " = r." + quoteId(it.key());
      // Rows that row security hides are not matched, so the update succeeds with no keys. That is
      // an empty answer, different from a refusal.
      r = exec("update " + table + " as t set " + set + " from json_populate_record(null::" + table +
                   ", $1::json) r where t." + key + "::text = $2 returning t." + key + "::text",
               {c.row.dump(), c.key});
      return r.ok ? keys(r) : failure(r);
    }
    case Op::remove:
      r = exec("delete from " + table + " where " + key + "::text = $1 returning " + key + "::text", {c.key});
      return r.ok ? keys(r) : failure(r);
    case Op::procedure: {
      r = exec("select public." + quoteId(c.target) + "()::text");
      if (!r.ok) return failure(r);
      // Parsing with exceptions off gives a discarded value for malformed text, so a bad reply
      // does not end the program.
      return rows(procedureKeys(r.values.empty() ? Json() : Json::parse(r.values[0], nullptr, false)));
    }
    // The storage service's statements, the owner being the caller.
    case Op::upload:
    case Op::replace: {
      std::string sql =
          "insert into storage.objects (bucket_id, name, owner, metadata) values ($1, $2, auth.uid(), "
          "'{\"mimetype\": \"image/jpeg\", \"cacheControl\": \"max-age=3600\"}')";
      // A plain upload to a taken path fails on the unique key; a replacement updates the object
      // and makes the caller its owner.
      if (c.op == Op::replace)
        sql +=
            " on conflict (bucket_id, name) do update set metadata = excluded.metadata, owner = excluded.owner, "
            "updated_at = now()";
      r = exec(sql, {c.target, c.path});
      return r.ok ? rows({c.path}) : failure(r);
    }
    case Op::removal:
      r = exec("delete from storage.objects where bucket_id = $1 and name = $2 returning name", {c.target, c.path});
      return r.ok ? keys(r) : failure(r);
    case Op::sessionRead:
      // Runs under the caller's role, so row security decides whether the object is seen; a hidden
      // one and a missing one both give no keys.
      r = exec("select name from storage.objects where bucket_id = $1 and name = $2", {c.target, c.path});
      return r.ok ? keys(r) : failure(r);
    // The storage service answers the public route with its own rights, for a public bucket only.
    case Op::publicRead:
      // From here the query runs as the connecting role, so b.public in the query is what decides.
      // The rollback in run ends the transaction afterwards.
      exec("reset role");
      r = exec(
          "select o.name from storage.objects o join storage.buckets b on b.id = o.bucket_id"
          " where b.public and o.bucket_id = $1 and o.name = $2",
          {c.target, c.path});
      return r.ok ? keys(r) : failure(r);
  }
  return outcome(Outcome::error, "unknown operation");
}

}  // namespace tenvora::test::rules
