/*
 * Checks how a failed request is sorted into permanent, transient or unknown, which decides
 * whether repeating it can help. Failures are built directly, either with a status, code and
 * message or as no answer at all, and passed to the classifier without a backend. A table fixes
 * the class for each status and code, a second test shows that message text has no influence, and
 * the last pins the text used in logs.
 */
#include <gtest/gtest.h>

#include "core/data/sync/SyncFailure.h"

namespace tenvora {
namespace {

// permission is checked separately from the class: a refusal for lack of rights is permanent too,
// but can be told apart from a bad row.
struct ClassCase {
  const char* name;
  SyncFailure failure;
  SyncErrorType expected;
  bool permission;
};

TEST(SyncErrorClass, ByStatusAndCodeOnly) {
  // Neither the status nor the code is enough alone. PGRST204 on 400 is permanent while PGRST003
  // on 504 is transient, and a plain 500 is transient with or without a database code such as
  // 40P01. A 403 counts as a permission refusal even without a code.
  const ClassCase cases[] = {
      {"foreign key", SyncFailure::http(409, "23503", "insert violates foreign key constraint"),
       SyncErrorType::permanent, false},
      {"unique key", SyncFailure::http(409, "23505", "duplicate key value violates unique constraint"),
       SyncErrorType::permanent, false},
      {"not null", SyncFailure::http(400, "23502", "null value"), SyncErrorType::permanent, false},
      {"bad uuid text", SyncFailure::http(400, "22P02", "invalid input syntax"), SyncErrorType::permanent, false},
      {"row-level security", SyncFailure::http(403, "42501", "new row violates row-level security policy"),
       SyncErrorType::permanent, true},
      {"forbidden without code", SyncFailure::http(403, "", "Forbidden"), SyncErrorType::permanent, true},
      {"missing table", SyncFailure::http(404, "42P01", "relation does not exist"), SyncErrorType::permanent, false},
      {"rest layer", SyncFailure::http(400, "PGRST204", "column not found"), SyncErrorType::permanent, false},
      {"server error", SyncFailure::http(500, "", "boom"), SyncErrorType::transient, false},
      {"unavailable", SyncFailure::http(503, "", "Service Unavailable"), SyncErrorType::transient, false},
      {"statement timeout code", SyncFailure::http(500, "57014", "canceling statement"), SyncErrorType::transient,
       false},
      {"deadlock", SyncFailure::http(500, "40P01", "deadlock detected"), SyncErrorType::transient, false},
      {"too many requests", SyncFailure::http(429, "", "slow down"), SyncErrorType::transient, false},
      {"too large", SyncFailure::http(413, "", "payload too large"), SyncErrorType::transient, false},
      {"no answer", SyncFailure::noAnswer("Connection refused"), SyncErrorType::transient, false},
      {"timeout", SyncFailure::noAnswer("Operation timed out", true), SyncErrorType::transient, false},
      {"expired sign-in", SyncFailure::http(401, "", "JWT expired"), SyncErrorType::unknown, false},
      // The REST layer's own codes on a status that says "try again" are not a bad row.
      {"expired sign-in, rest code", SyncFailure::http(401, "PGRST301", "JWT expired"), SyncErrorType::unknown,
       false},
      {"database unreachable", SyncFailure::http(503, "PGRST001", "Could not connect with the database"),
       SyncErrorType::transient, false},
      {"connection pool timeout", SyncFailure::http(504, "PGRST003", "Timed out acquiring connection"),
       SyncErrorType::transient, false},
      {"teapot", SyncFailure::http(418, "", ""), SyncErrorType::unknown, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(classifySyncError(c.failure), c.expected) << c.name;
    EXPECT_EQ(isPermissionRefusal(c.failure), c.permission) << c.name;
  }
}

TEST(SyncErrorClass, MessageTextNeverChangesTheClass) {
  // Ids and texts holding the words and numbers a substring test would key on.
  const std::string id = "a4040404-5035-4033-9504-230523503404";
  // The message contains 404 and 23503, which would suggest a permanent error, but status 500
  // keeps it transient.
  EXPECT_EQ(classifySyncError(SyncFailure::http(500, "", "row " + id + " not found violates 404")),
            SyncErrorType::transient);
  EXPECT_EQ(classifySyncError(SyncFailure::noAnswer("404 23505 does not exist")), SyncErrorType::transient);
  // The opposite direction: words and numbers typical of a passing fault do not soften a unique
  // key violation.
  EXPECT_EQ(classifySyncError(SyncFailure::http(409, "23505", "timeout connection 503")), SyncErrorType::permanent);
  EXPECT_EQ(classifySyncError(SyncFailure::http(401, "", "network error 500")), SyncErrorType::unknown);
}

TEST(SyncErrorClass, TextShowsStatusAndCodeForLogs) {
  EXPECT_EQ(SyncFailure::http(409, "23503", "fk").text(), "fk (status 409, code 23503)");
  // Without an answer there is no status or code to show, so the brackets hold only the timeout
  // mark.
  EXPECT_EQ(SyncFailure::noAnswer("refused", true).text(), "refused (timeout)");
}

}  // namespace
}  // namespace tenvora
