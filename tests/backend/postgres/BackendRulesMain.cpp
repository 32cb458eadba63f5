// Runs the shared rule table on the stand-in and on PostgreSQL (TENVORA_PG_CONNINFO, see scripts/test-backend),
// then checks what only the database holds. Ends with "N passed, M failed".
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "core/foundation/Uuid.h"
#include "tests/backend/postgres/PostgresBackend.h"
#include "tests/support/FakeClock.h"
#include "tests/support/StandInRules.h"
#include "tools/local_backend/Policies.h"
#include "tools/local_backend/Schema.h"

using namespace tenvora;
using namespace tenvora::test::rules;

namespace {
// The names must be spelled as information_schema gives them, because they are compared as text.
// The timestamp kind is a domain, so its domain name is expected and not the type beneath it.
const char* pgType(local::ColumnKind k) {
  switch (k) {
    case local::ColumnKind::integer:
      return "bigint";
    case local::ColumnKind::real:
      return "double precision";
    case local::ColumnKind::boolean:
      return "boolean";
    case local::ColumnKind::json:
      return "jsonb";
    case local::ColumnKind::timestamp:
      return "app_datetime";
    case local::ColumnKind::text:
      return "text";
  }
  // Reached only by a value outside the enum; it equals no type name, so the column check would
  // fail visibly.
  return "?";
}

// What only the database holds, each a named check: a failure's text, or empty.
std::vector<std::pair<std::string, std::function<std::string()>>> databaseChecks(PostgresBackend& pg) {
  // The closures run after this function has returned. They hold references to pg and to the table
  // entries, so both must still exist when main calls them.
  std::vector<std::pair<std::string, std::function<std::string()>>> checks;
  for (const auto& t : local::backendTables()) {
    checks.emplace_back("schema: the columns of " + t.name + " are those of the stand-in", [&pg, &t] {
      std::string want, got;
      // Builds one text in column order, such as "user_id text; email text; ". The query appends a
      // last "; " to match. A table that does not exist aggregates to null, which exec gives as
      // "(none)", so it fails the comparison too.
      for (const auto& c : t.columns) want += c.name + " " + pgType(c.kind) + "; ";
      const auto r = pg.exec(
          "select string_agg(column_name || ' ' || coalesce(domain_name, data_type), '; ' order by ordinal_position) "
          "|| '; '"
          " from information_schema.columns where table_schema = 'public' and table_name = $1",
          {t.name});
      got = r.ok && !r.values.empty() ? r.values[0] : r.message;
      return got == want ? std::string() : "expected " + want + " got " + got;
    });
    checks.emplace_back("row security: " + t.name, [&pg, &t] {
      // The cast to regclass raises an error for a missing table, so that case fails here as well
      // instead of passing with no rows.
      const auto r = pg.exec(
          "select relrowsecurity::text from pg_class where oid = ('public.' || quote_ident($1))::regclass", {t.name});
      return r.ok && r.values == std::vector<std::string>{"true"} ? std::string() : "row security is off";
    });
  }
  // The readable-reference rule of both backends walks one list; the database's foreign keys are the stand-in's.
  checks.emplace_back("schema: the reference columns and foreign keys are those of the stand-in", [&pg] {
    // Collects two lists, the reference columns used by the readable-reference rule and the
    // declared foreign keys, each entry in the form table.column>parent.column.
    std::vector<std::string> references, keys;
    for (const auto& r : local::referenceColumns())
      references.push_back(r.table + "." + r.column + ">" + r.parentTable + "." + r.parentColumn);
    for (const auto& t : local::backendTables())
      for (const auto& fk : t.foreignKeys) keys.push_back(t.name + "." + fk.column + ">" + fk.parentTable + "." + fk.parentColumn);
    // Sorts by byte value, so both queries order with collate "C"; under a language's collation
    // equal lists could come out in different orders and look unequal.
    const auto joined = [](std::vector<std::string> v) {
      std::sort(v.begin(), v.end());
      std::string s;
      for (const auto& x : v) s += (s.empty() ? "" : ",") + x;
      return s;
    };
    const auto listed = pg.exec(
        "select coalesce(string_agg(tbl || '.' || col || '>' || parent || '.' || parent_col, ',' order by "
        "tbl || '.' || col || '>' || parent || '.' || parent_col collate \"C\"), '') from rules.reference_columns");
    // Reads the first column on each side of every foreign key in the public schema, which is the
    // whole key when it has a single column.
    const auto declared = pg.exec(
        "select coalesce(string_agg(x, ',' order by x collate \"C\"), '') from (select k.relname || '.' || a.attname || '>' "
        "|| pk.relname || '.' || pa.attname as x from pg_constraint c join pg_class k on k.oid = c.conrelid"
        " join pg_namespace n on n.oid = k.relnamespace join pg_class pk on pk.oid = c.confrelid"
        " join pg_attribute a on a.attrelid = c.conrelid and a.attnum = c.conkey[1]"
        " join pg_attribute pa on pa.attrelid = c.confrelid and pa.attnum = c.confkey[1]"
        " where n.nspname = 'public' and c.contype = 'f') f");
    // The coalesce in each query gives a row even for an empty list, so no values at all means the
    // query failed, and its message then appears in the comparison.
    const std::string got = (listed.values.empty() ? listed.message : listed.values[0]) + " | " +
                            (declared.values.empty() ? declared.message : declared.values[0]);
    const std::string want = joined(references) + " | " + joined(keys);
    return got == want ? std::string() : "expected " + want + " got " + got;
  });
  checks.emplace_back("realtime: the publication holds users alone", [&pg] {
    // A second published table would make the text "public.users,..." and no table would make it
    // "(none)"; either differs from the one expected value.
    const auto r = pg.exec("select string_agg(schemaname || '.' || tablename, ',') from pg_publication_tables");
    return r.ok && r.values == std::vector<std::string>{"public.users"}
               ? std::string()
               : "published: " + (r.values.empty() ? r.message : r.values[0]);
  });
  checks.emplace_back("storage: the buckets of the stand-in, public as there", [&pg] {
    const auto r = pg.exec("select string_agg(id || '=' || public::text, ',' order by id) from storage.buckets");
    std::vector<std::string> buckets = local::storageBuckets();
    std::sort(buckets.begin(), buckets.end());
    // The expected text has the form "a=true,b=false", with the names sorted because the query
    // orders by id.
    std::string want;
    for (const auto& b : buckets)
      want += (want.empty() ? "" : ",") + b + "=" + (local::isPublicBucket(b) ? "true" : "false");
    return r.ok && r.values == std::vector<std::string>{want}
               ? std::string()
               : "buckets: " + (r.values.empty() ? r.message : r.values[0]);
  });
  checks.emplace_back("procedures: the request roles call only get_refresh_config in public", [&pg] {
    // has_function_privilege also counts rights held through PUBLIC, which PostgreSQL grants on
    // new functions by default. A function added to the public schema therefore shows up here
    // until that right is revoked.
    const auto r = pg.exec(
        "select coalesce(string_agg(p.proname, ',' order by p.proname), '') from pg_proc p join pg_namespace n on "
        "n.oid = p.pronamespace"
        " where n.nspname = 'public' and (has_function_privilege('anon', p.oid, 'execute')"
        " or has_function_privilege('authenticated', p.oid, 'execute'))");
    return r.ok && r.values == std::vector<std::string>{"get_refresh_config"}
               ? std::string()
               : "callable: " + (r.values.empty() ? r.message : r.values[0]);
  });
  checks.emplace_back("rule functions: security definer with a fixed search path", [&pg] {
    // Lists the offenders, so an empty text is the good result. Trigger functions and immutable
    // ones are left out; of the rest, one is listed if it is not security definer or carries no
    // setting of its own.
    const auto r = pg.exec(
        "select coalesce(string_agg(p.proname, ','), '') from pg_proc p join pg_namespace n on n.oid = p.pronamespace"
        " where n.nspname = 'rules' and p.prorettype <> 'trigger'::regtype and p.provolatile <> 'i'"
        " and (not p.prosecdef or p.proconfig is null)");
    return r.ok && r.values == std::vector<std::string>{""} ? std::string()
                                                            : "not so: " + (r.values.empty() ? r.message : r.values[0]);
  });
  // Claims the platform would not sign still see and write nothing.
  const std::pair<std::string, std::string> claims[] = {
      {"claims without sub", R"({"role":"authenticated"})"},
      {"claims naming no user", R"({"role":"authenticated","sub":")" + newUuid() + "\"}"}};
  for (const auto& [what, text] : claims) {
    // The claims text is captured by copy, since the array it comes from ends with this function.
    checks.emplace_back(what + ": reads nothing, writes nothing", [&pg, text] {
      pg.exec("begin");
      pg.exec("set local role authenticated");
      // The last argument makes the setting local to the transaction, like the role above, so the
      // final rollback clears both for the next check.
      pg.exec("select set_config('request.jwt.claims', $1, true)", {text});
      const auto read = pg.exec("select count(*)::text from public.properties");
      const auto users = pg.exec("select count(*)::text from public.users");
      // A failed statement aborts the whole transaction. Without going back to this savepoint, the
      // storage insert would be answered with the aborted-transaction state and not with its own
      // refusal.
      pg.exec("savepoint s");
      const auto write = pg.exec("insert into public.properties (property_id, user_id) values ('pG', null)");
      pg.exec("rollback to savepoint s");
      const auto object =
          pg.exec("insert into storage.objects (bucket_id, name) values ('property-files', 'properties/pG/x.jpg')");
      pg.exec("rollback");
      // Row security answers the two kinds of access differently: hidden rows are merely not
      // counted, so a read succeeds with 0, while a forbidden insert fails with 42501,
      // insufficient privilege.
      const bool ok = read.values == std::vector<std::string>{"0"} && users.values == std::vector<std::string>{"0"} &&
                      write.state == "42501" && object.state == "42501";
      return ok ? std::string()
                : "read " + (read.values.empty() ? read.message : read.values[0]) + ", insert " + write.state +
                      ", upload " + object.state;
    });
  }
  return checks;
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const char* conninfo = std::getenv("TENVORA_PG_CONNINFO");
  if (!conninfo) {
    std::puts("TENVORA_PG_CONNINFO is not set; run scripts/test-backend");
    // The early exits print the same closing line as a full run and count as one failure, so a run
    // without a database cannot pass for a good one.
    std::puts("0 passed, 1 failed");
    return 1;
  }
  PostgresBackend pg(conninfo);
  if (!pg.ok()) {
    std::printf("PostgreSQL fixture: %s\n0 passed, 1 failed\n", pg.error().c_str());
    return 1;
  }
  StandInBackend standIn(std::make_shared<test::FakeClock>(DateTime::utc(2026, 1, 15, 9, 0)));
  const std::vector<Backend*> backends = {&standIn, &pg};
  int passed = 0, failed = 0;
  // Every case goes to both backends; mismatch gives a text only when the case fails, and one
  // failure does not stop the rest.
  for (const auto& c : cases()) {
    if (auto m = mismatch(c, backends)) {
      ++failed;
      std::printf("FAILED %s\n", m->c_str());
    } else {
      ++passed;
    }
  }
  // These checks come after the cases. Every case on PostgreSQL is rolled back, so they see the
  // database as the fixture left it.
  for (const auto& [name, check] : databaseChecks(pg)) {
    const std::string problem = check();
    if (problem.empty()) {
      ++passed;
    } else {
      ++failed;
      std::printf("FAILED %s: %s\n", name.c_str(), problem.c_str());
    }
  }
  std::printf("%d passed, %d failed\n", passed, failed);
  // The exit status tells a calling script the result without reading the output.
  return failed == 0 ? 0 : 1;
}
