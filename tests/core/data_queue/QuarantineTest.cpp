/*
 * Exercises setting one user's unsent rows aside in a JSON file and putting them back at a later
 * sign-in. quarantineQueue() writes the user's rows to the file and then deletes exactly those
 * from the queue. restoreQuarantinedQueue() checks the file, asks the backend which records behind
 * its deletes still exist, queues the rows still worth sending and removes the file last. The
 * failures tested here leave both queue and file as they were. signedIn() joins the two steps,
 * with lastUser telling whose rows to set aside first.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/data/quarantine/QuarantineFile.h"
#include "tests/core/data_queue/QueueFixtures.h"
#include "tests/support/EventLoop.h"

using namespace tenvora;
using namespace tenvora::test;

namespace {
struct Quarantine : ::testing::Test, RepoFixture {
  Quarantine() { open(); }

  // The path is optional, and dereferencing it needs a user id that is a UUID; tests with other
  // ids must not call this.
  QString fileOf(const std::string& user) { return *quarantine_file::pathFor(home.path(), user); }
  std::string readFile(const std::string& user) {
    QFile f(fileOf(user));
    f.open(QIODevice::ReadOnly);
    return f.readAll().toStdString();
  }
  // Creates the folder itself, because a test may place a file before any quarantine has run.
  void writeFile(const std::string& user, const std::string& text) {
    QDir().mkpath(quarantine_file::folder(home.path()));
    QFile f(fileOf(user));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text.data(), static_cast<qint64>(text.size()));
  }
  // Signs who in, then stores the payment locally and queues its upload under that owner. The 10
  // ms step gives each row its own creation time. A failed ASSERT leaves this helper, not the
  // calling test.
  void writeAs(const char* who, const std::string& paymentId) {
    *user = who;
    ASSERT_TRUE(awaitResult(repo->upsertRow(paymentWrite(paymentId, 10.0))));
    clock->advance(std::chrono::milliseconds(10));
  }
  // A delete of a record that is not local (any more) but may be on the backend.
  void deleteAs(const char* who, const std::string& tenantId) {
    *user = who;
    ASSERT_TRUE(awaitResult(repo->deleteRow({"Tenant", std::nullopt, "tenants", "tenant_id", tenantId})));
    clock->advance(std::chrono::milliseconds(10));
  }
  static std::vector<std::string> urls(const std::vector<QueueRow>& rows) {
    std::vector<std::string> out;
    // "/rest/v1/" has 9 characters, so a row reads as "POST lease_payments?payment_id=eq.b1".
    for (const auto& r : rows) out.push_back(r.requestMethod + " " + r.url.substr(r.url.find("/rest/v1/") + 9));
    return out;
  }
};
}  // namespace

TEST_F(Quarantine, MovesTheUsersRowsToItsFileAndClearsExactlyThose) {
  writeAs(kUserA, "a1");
  writeAs(kUserA, "a2");
  deleteAs(kUserA, "t1");
  writeAs(kUserB, "b1");
  LogCapture log;
  ASSERT_TRUE(awaitResult(repo->quarantineQueue(kUserA)));
  const Json file = Json::parse(readFile(kUserA));
  ASSERT_TRUE(file.is_array());
  ASSERT_EQ(file.size(), 3u);
  for (const char* key : {"id", "attempts", "body", "encoding", "headers", "locked", "request_method", "updated_at",
                          "url", "created_at"})
    EXPECT_TRUE(file[0].contains(key)) << key;
  EXPECT_TRUE(file[0]["attempts"].is_number_integer());
  // A string holding JSON text, as in the queue's column, not a nested object.
  EXPECT_TRUE(file[0]["headers"].is_string());
  EXPECT_EQ(file[2]["request_method"], "DELETE");
  EXPECT_EQ(urls(repo->queue().queueRows()), std::vector<std::string>{"POST lease_payments?payment_id=eq.b1"});
  EXPECT_TRUE(log.contains("✅ Successfully quarantined 3 pending requests for user " + std::string(kUserA) + "."));
  EXPECT_TRUE(log.contains("Offline queue cleared for the next user."));
}

TEST_F(Quarantine, EmptyQueueWritesNoFile) {
  LogCapture log;
  ASSERT_TRUE(awaitResult(repo->quarantineQueue(kUserA)));
  EXPECT_FALSE(QFile::exists(fileOf(kUserA)));
  EXPECT_TRUE(log.contains("Offline queue cleared for the next user."));
}

TEST_F(Quarantine, AFileThatCannotBeWrittenLeavesTheQueueAlone) {
  writeAs(kUserA, "a1");
  QDir().mkpath(fileOf(kUserA));  // a folder where the file should go
  LogCapture log;
  // The call still reports success. The failure shows in the log and in the row that stays,
  // because rows are deleted only after the file is written.
  ASSERT_TRUE(awaitResult(repo->quarantineQueue(kUserA)));
  EXPECT_EQ(repo->queue().count(), 1);
  EXPECT_TRUE(log.contains("FATAL: Could not write quarantine file for user " + std::string(kUserA)));
}

TEST_F(Quarantine, ASecondQuarantineKeepsTheEarlierFilesRows) {
  writeAs(kUserA, "a1");
  ASSERT_TRUE(awaitResult(repo->quarantineQueue(kUserA)));
  writeAs(kUserA, "a2");
  ASSERT_TRUE(awaitResult(repo->quarantineQueue(kUserA)));
  // One row from each run: the second has to merge with the file, not overwrite it.
  EXPECT_EQ(Json::parse(readFile(kUserA)).size(), 2u);
}

TEST_F(Quarantine, RestoreWithoutAFileDoesNothingAndAnEmptyFileIsRemoved) {
  LogCapture log;
  runTask(repo->restoreQuarantinedQueue(kUserA));
  EXPECT_FALSE(log.contains("quarantine"));
  // An empty array is a valid file with nothing to restore, so it is removed like one that has
  // been fully restored.
  writeFile(kUserA, "[]");
  runTask(repo->restoreQuarantinedQueue(kUserA));
  EXPECT_FALSE(QFile::exists(fileOf(kUserA)));
  EXPECT_EQ(repo->queue().count(), 0);
}

TEST_F(Quarantine, RestoreKeepsEditsOfLocalRecordsAndDeletesTheBackendStillHas) {
  writeAs(kUserA, "kept");
  writeAs(kUserA, "gone");
  deleteAs(kUserA, "on-backend");
  deleteAs(kUserA, "already-deleted");
  const auto before = repo->queue().queueRows();
  ASSERT_TRUE(awaitResult(repo->quarantineQueue(kUserA)));
  auto gone = repo->selectRows("Payment", {Condition::eq("payment_id", std::string("gone"))}).value();
  // Removes the local payment without queuing a delete, so the upsert in the file has no record
  // left to send and becomes stale.
  ASSERT_TRUE(repo->deleteLocalOnlyRow("Payment", gone[0].integer("_local_id")));
  *remoteIds = {"on-backend", "kept"};  // the backend having the record does not matter for an upsert
  LogCapture log;
  runTask(repo->restoreQuarantinedQueue(kUserA));
  const auto after = repo->queue().queueRows();
  EXPECT_EQ(urls(after),
            (std::vector<std::string>{"POST lease_payments?payment_id=eq.kept", "DELETE tenants?tenant_id=eq.on-backend"}));
  EXPECT_GT(after[0].id, before.back().id);         // a new id
  EXPECT_EQ(after[0].createdAt, before[0].createdAt);  // its old time
  EXPECT_EQ(after[0].body, before[0].body);
  EXPECT_EQ(after[0].userId, kUserA);
  EXPECT_FALSE(QFile::exists(fileOf(kUserA)));
  // Of four rows, "kept" passes because its record is local and "on-backend" because the backend
  // has it; "gone" and "already-deleted" fail those same tests.
  EXPECT_TRUE(log.contains("✅ Restored 2 valid requests (discarded 2 stale)"));
  EXPECT_TRUE(log.contains("🗑️ Discarding stale quarantined request: DELETE tenants/already-deleted"));
  EXPECT_EQ(repo->conditionalClient().mode(), ClientMode::offlineFirst);
}

TEST_F(Quarantine, NoExistenceAnswerRestoresNothingAndKeepsTheFile) {
  deleteAs(kUserA, "t1");
  writeAs(kUserA, "a1");
  ASSERT_TRUE(awaitResult(repo->quarantineQueue(kUserA)));
  const std::string saved = readFile(kUserA);
  *remoteFails = true;
  LogCapture log;
  // The upsert of a1 needs no backend answer, yet it is held back too. Restoring it alone would
  // split the file, while the retry below relies on finding both rows there.
  runTask(repo->restoreQuarantinedQueue(kUserA));
  EXPECT_EQ(repo->queue().count(), 0);
  EXPECT_EQ(readFile(kUserA), saved);
  EXPECT_TRUE(log.contains("kept for a later sign-in"));
  EXPECT_EQ(repo->conditionalClient().mode(), ClientMode::offlineFirst);
  *remoteFails = false;
  *remoteIds = {"t1"};
  runTask(repo->restoreQuarantinedQueue(kUserA));
  EXPECT_EQ(repo->queue().count(), 2);
}

TEST_F(Quarantine, ATamperedFileIsRefusedAndNothingChanges) {
  writeAs(kUserA, "a1");
  ASSERT_TRUE(awaitResult(repo->quarantineQueue(kUserA)));
  writeAs(kUserB, "b1");  // something in the queue that must stay as it is
  const Json good = Json::parse(readFile(kUserA));
  const std::string rest = std::string(kBackendUrl) + "/rest/v1/";
  // reason is a piece of the logged message, so a case passes only when the file is refused for
  // its own cause and not by some other rule.
  struct Case {
    const char* name;
    std::function<void(Json&)> tamper;
    const char* reason;
  } cases[] = {
      {"foreign host", [](Json& r) { r["url"] = "http://evil.example/rest/v1/lease_payments?payment_id=eq.a1"; },
       "is not on the configured backend"},
      {"other port", [](Json& r) { r["url"] = "http://127.0.0.1:1/rest/v1/lease_payments?payment_id=eq.a1"; },
       "is not on the configured backend"},
      {"auth path", [&](Json& r) { r["url"] = std::string(kBackendUrl) + "/auth/v1/user?payment_id=eq.a1"; },
       "names no known table"},
      {"unknown table", [&](Json& r) { r["url"] = rest + "users?id=eq.a1"; }, "names no known table"},
      {"no key filter", [&](Json& r) { r["url"] = rest + "lease_payments?select=*"; }, "has no key filter"},
      {"filter not eq", [&](Json& r) { r["url"] = rest + "lease_payments?payment_id=neq.a1"; }, "has no key filter"},
      {"injected header", [](Json& r) { r["headers"] = R"({"Authorization":"Bearer stolen"})"; },
       "injected header \"Authorization\""},
      {"unknown header", [](Json& r) { r["headers"] = R"({"X-Forwarded-For":"1.2.3.4"})"; }, "injected header"},
      {"read method", [](Json& r) { r["request_method"] = "GET"; }, "is not a write"},
      {"other owner", [](Json& r) { r["user_id"] = kUserB; }, "belongs to another user"},
      {"extra field", [](Json& r) { r["write_token"] = 1; }, "unexpected field"},
      {"wrong kind", [](Json& r) { r["attempts"] = "many"; }, "wrong kind"},
  };
  for (const auto& c : cases) {
    // Starts each case from a fresh copy with a single row, so one change is the only thing wrong
    // with it.
    Json tampered = good;
    c.tamper(tampered[0]);
    writeFile(kUserA, tampered.dump());
    LogCapture log;
    runTask(repo->restoreQuarantinedQueue(kUserA));
    EXPECT_TRUE(log.contains("ERROR: Failed to restore quarantined queue")) << c.name;
    EXPECT_TRUE(log.contains(c.reason)) << c.name;
    EXPECT_EQ(urls(repo->queue().queueRows()), std::vector<std::string>{"POST lease_payments?payment_id=eq.b1"})
        << c.name;
    // Comparing the full text shows that the refused file was neither removed nor rewritten.
    EXPECT_EQ(readFile(kUserA), tampered.dump()) << c.name;
  }
  writeFile(kUserA, "not json");
  runTask(repo->restoreQuarantinedQueue(kUserA));
  EXPECT_EQ(repo->queue().count(), 1);
  EXPECT_EQ(*remoteChecks, 0);  // a refused file never reaches the backend
}

TEST_F(Quarantine, UserIdsThatAreNotUuidsNeverBecomeFileNames) {
  writeAs(kUserA, "a1");
  LogCapture log;
  ASSERT_TRUE(awaitResult(repo->quarantineQueue("../../escape")));
  EXPECT_EQ(repo->queue().count(), 1);
  EXPECT_TRUE(log.contains("is not a UUID"));
  // Without clearing, the first refusal's message would satisfy the next check.
  log.clear();
  // Ending in a valid UUID is not enough; the whole id has to be one.
  runTask(repo->restoreQuarantinedQueue("../" + std::string(kUserA)));
  EXPECT_TRUE(log.contains("is not a UUID"));
  EXPECT_EQ(repo->queue().count(), 1);
}

TEST_F(Quarantine, SwitchingUsersSetsAsideAndRestoresEachQueueIntact) {
  *lastUser = kUserA;
  writeAs(kUserA, "a1");
  deleteAs(kUserA, "ta");
  *remoteIds = {"ta"};
  const auto ofA = repo->queue().queueRowsOf(kUserA);

  *user = kUserB;
  // lastUser is still A here, so A's rows go to A's file before B takes that place.
  runTask(repo->signedIn(kUserB));
  EXPECT_TRUE(QFile::exists(fileOf(kUserA)));
  EXPECT_EQ(*lastUser, kUserB);
  writeAs(kUserB, "b1");
  // B's session can send only B's rows.
  EXPECT_EQ(urls(repo->queueRowsOfSignedInUser()), std::vector<std::string>{"POST lease_payments?payment_id=eq.b1"});

  // Signing out leaves lastUser at B, which is how the next sign-in knows that B's rows are to be
  // set aside.
  repo->signedOut(kUserB);
  *user = std::nullopt;
  EXPECT_EQ(*lastUser, kUserB);

  *user = kUserA;
  runTask(repo->signedIn(kUserA));
  const auto restored = repo->queueRowsOfSignedInUser();
  ASSERT_EQ(restored.size(), ofA.size());
  // Ids are left out of the comparison, as restored rows are inserted anew. The fields compared,
  // attempts included, must be as they were.
  for (size_t i = 0; i < ofA.size(); ++i) {
    EXPECT_EQ(restored[i].requestMethod, ofA[i].requestMethod);
    EXPECT_EQ(restored[i].url, ofA[i].url);
    EXPECT_EQ(restored[i].body, ofA[i].body);
    EXPECT_EQ(restored[i].attempts, ofA[i].attempts);
    EXPECT_EQ(restored[i].createdAt, ofA[i].createdAt);
  }
  EXPECT_FALSE(QFile::exists(fileOf(kUserA)));
  EXPECT_TRUE(QFile::exists(fileOf(kUserB)));  // B's unsent write is set aside in turn
  EXPECT_EQ(repo->queue().count(), static_cast<std::int64_t>(ofA.size()));
}

TEST_F(Quarantine, RowsWithoutOwnerLeftByAFailedQuarantineNeverPassToTheNextUser) {
  *lastUser = kUserA;
  *user = std::nullopt;  // a row of the older layout, written before rows had owners
  // Recorded while nobody is signed in, so the queue row has no owner even though the payment
  // itself carries kUserA.
  ASSERT_TRUE(awaitResult(repo->upsertRow(paymentWrite("a0", 10.0))));
  QDir().mkpath(fileOf(kUserA));  // A's rows cannot be set aside

  *user = kUserB;
  // The ownerless row has to be given to lastUser, A, before B's session begins. As A's file
  // cannot be written, the row stays in the queue, but under A's id, so B's second sign-in has
  // nothing to claim.
  runTask(repo->signedIn(kUserB));
  EXPECT_TRUE(repo->queueRowsOfSignedInUser().empty());
  repo->signedOut(kUserB);
  runTask(repo->signedIn(kUserB));
  EXPECT_TRUE(repo->queueRowsOfSignedInUser().empty());
  EXPECT_EQ(repo->queue().queueRowsOf(kUserA).size(), 1u);
}

TEST_F(Quarantine, QuarantineAndRestoreStartedTogetherRunOneAfterTheOther) {
  deleteAs(kUserA, "ta");
  ASSERT_TRUE(awaitResult(repo->quarantineQueue(kUserA)));
  writeAs(kUserB, "b1");
  *remoteIds = {"ta"};
  *remoteSlow = true;  // the restore waits for the backend while holding the lock
  auto restore = repo->restoreQuarantinedQueue(kUserA);
  // If this did not wait its turn, it would find no row of A yet, and the restore would then queue
  // the row with nothing left to take it out again.
  auto quarantine = repo->quarantineQueue(kUserA);  // asked for while the restore is under way
  runTask(std::move(restore));
  ASSERT_TRUE(awaitResult(std::move(quarantine)));
  // The quarantine ran after the restore: the restored row went back into the file, nothing was lost.
  EXPECT_EQ(urls(repo->queue().queueRows()), std::vector<std::string>{"POST lease_payments?payment_id=eq.b1"});
  const Json file = Json::parse(readFile(kUserA));
  ASSERT_EQ(file.size(), 1u);
  EXPECT_EQ(file[0]["request_method"], "DELETE");
}

TEST_F(Quarantine, ARestoreCutShortBeforeItRemovedTheFileDoesNotQueueRowsTwice) {
  writeAs(kUserA, "a1");
  ASSERT_TRUE(awaitResult(repo->quarantineQueue(kUserA)));
  const std::string saved = readFile(kUserA);
  runTask(repo->restoreQuarantinedQueue(kUserA));
  writeFile(kUserA, saved);  // as if the process died between the commit and the file's removal
  // The file names a row that is already queued. Replaying it must recognise that row, then finish
  // the job by removing the file.
  runTask(repo->restoreQuarantinedQueue(kUserA));
  EXPECT_EQ(repo->queue().count(), 1);
  EXPECT_FALSE(QFile::exists(fileOf(kUserA)));
}

TEST_F(Quarantine, AFileLinkedFromOutsideTheProductFolderIsRefused) {
  QTemporaryDir outside;
  const QString foreign = outside.path() + "/rows.json";
  {
    QFile f(foreign);
    f.open(QIODevice::WriteOnly);
    f.write("[]");
  }
  QDir().mkpath(quarantine_file::folder(home.path()));
  // The linked content is an empty array, which in the normal place would be accepted and its file
  // removed. The refusal is therefore due to the location alone.
  ASSERT_TRUE(QFile::link(foreign, fileOf(kUserA)));
  LogCapture log;
  runTask(repo->restoreQuarantinedQueue(kUserA));
  EXPECT_TRUE(log.contains("outside the product folder"));
  EXPECT_TRUE(QFile::exists(foreign));
}
