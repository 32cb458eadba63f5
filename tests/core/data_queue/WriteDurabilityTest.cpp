/*
 * Checks that a write lands in both the local database and the queue file, or in neither, even
 * when the process dies. One test starts this same binary as a child that writes without end,
 * kills it, and opens the child's folder to compare the two sides. The other edits the queue file
 * by hand into the state of a half-finished write and expects the next open to repair it. Both
 * rely on payment ids read from the local rows and from the queued URLs.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <set>

#include "tests/core/data_queue/QueueFixtures.h"
#include "tests/support/EventLoop.h"

using namespace tenvora;
using namespace tenvora::test;

namespace {
constexpr const char* kChildHome = "TENVORA_DURABILITY_CHILD_HOME";

std::set<std::string> localPaymentIds(DataRepository& repo) {
  std::set<std::string> out;
  const auto rows = repo.selectRows("Payment");
  for (const auto& r : rows.value()) out.insert(*r.text("payment_id"));
  return out;
}
std::set<std::string> queuedPaymentIds(DataRepository& repo) {
  std::set<std::string> out;
  // Takes the text after the last eq., so a URL ending in payment_id=eq.pay-7 gives pay-7. The
  // queued URLs must end with that filter, as whatever follows it would become part of the id.
  for (const auto& r : repo.queue().queueRows()) out.insert(r.url.substr(r.url.rfind("eq.") + 3));
  return out;
}
}  // namespace

// Run only as the child of the test below: writes until it is killed, announcing each confirmed write.
TEST(WriteDurabilityChild, DISABLED_WriteUntilKilled) {
  const QString home = qEnvironmentVariable(kChildHome);
  // Without the variable the test stops here, so a run that merely enables disabled tests does not
  // enter the endless loop.
  ASSERT_FALSE(home.isEmpty());
  RepoFixture f;
  auto config = f.config();
  config.folder = home;
  auto repo = DataRepository::create(config).value();
  ASSERT_TRUE(repo->initialize());
  for (int i = 0;; ++i) {
    const std::string id = "pay-" + std::to_string(i);
    ASSERT_TRUE(awaitResult(repo->upsertRow(paymentWrite(id, i))));
    std::printf("written %s\n", id.c_str());
    // Output to a pipe is buffered in blocks. Without the flush, confirmed ids would sit in the
    // child's memory and vanish with it at the kill.
    std::fflush(stdout);
  }
}

TEST(WriteDurability, AProcessKilledRightAfterItsWritesLosesNeitherRowsNorQueuedRequests) {
  RepoFixture f;
  QProcess child;
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert(kChildHome, f.home.path());
  child.setProcessEnvironment(env);
  // The filter picks the writing test alone, and the second flag is needed because its DISABLED_
  // prefix would otherwise skip it.
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_filter=WriteDurabilityChild.*", "--gtest_also_run_disabled_tests"});
  ASSERT_TRUE(child.waitForStarted());
  std::set<std::string> confirmed;
  // Ends at 25 confirmed writes, or when the child stays silent for 20 seconds or exits; the count
  // check after the kill then fails.
  while (confirmed.size() < 25 && child.waitForReadyRead(20000)) {
    while (child.canReadLine()) {
      const std::string line = child.readLine().trimmed().toStdString();
      // The child also prints the test framework's own lines, so only marked ones count. The
      // marker is 8 characters long: "written pay-3" gives pay-3.
      if (line.starts_with("written ")) confirmed.insert(line.substr(8));
    }
  }
  child.kill();  // SIGKILL: no destructor, no flush, maybe in the middle of the next commit
  // The child has to be gone before its folder is opened here, or two processes would use the same
  // databases.
  child.waitForFinished();
  ASSERT_GE(confirmed.size(), 25u);

  f.open();
  const auto local = localPaymentIds(*f.repo);
  const auto queued = queuedPaymentIds(*f.repo);
  for (const auto& id : confirmed) {
    EXPECT_TRUE(local.contains(id)) << id;
    EXPECT_TRUE(queued.contains(id)) << id;
  }
  EXPECT_EQ(local, queued);  // the write in flight at the kill is there in both or in neither
}

TEST(WriteDurability, AQueueRowWhoseLocalHalfNeverCommittedIsWithdrawnAtOpen) {
  RepoFixture f;
  f.open();
  ASSERT_TRUE(awaitResult(f.repo->upsertRow(paymentWrite("kept", 1))));
  ASSERT_TRUE(awaitResult(f.repo->upsertRow(paymentWrite("dup", 2))));
  // Closes the repository first, so the queue file is changed while no open repository works on
  // it.
  f.repo.reset();
  {
    // What a crash between the two files' commits leaves: the queue file has the next write, tenvora.db not.
    auto queueDb = sqlite::Database::open((f.home.path() + "/offline_request_queue.sqlite").toStdString());
    // One above the highest token is a write the local database has no record of, which is what
    // marks the two edits below as unfinished.
    const auto top = queueDb->queryOne("SELECT MAX(write_token) AS t FROM HttpJobs")->integer("t").value();
    queueDb->execute(
        "INSERT INTO HttpJobs (attempts, body, request_method, url, user_id, write_token) VALUES (1, '{}', 'POST', ?, ?, ?)",
        {std::string(kBackendUrl) + "/rest/v1/lease_payments?payment_id=eq.orphan", std::string(kUserA), top + 1});
    // An existing request can be hit as well: dup goes from 1 attempt to 2 under the new token,
    // although its first write did commit.
    queueDb->execute("UPDATE HttpJobs SET attempts = attempts + 1, write_token = ? WHERE url LIKE '%eq.dup'",
                     {top + 1});
  }
  LogCapture log;
  f.open();
  EXPECT_EQ(queuedPaymentIds(*f.repo), (std::set<std::string>{"kept", "dup"}));
  // The withdrawal undoes only the unfinished write: orphan disappears as a whole, while dup stays
  // and returns from 2 attempts to 1.
  for (const auto& r : f.repo->queue().queueRows()) EXPECT_EQ(r.attempts, 1) << r.url;
  EXPECT_TRUE(log.contains("its queued request was withdrawn"));
  // Later writes go on normally.
  ASSERT_TRUE(awaitResult(f.repo->upsertRow(paymentWrite("next", 3))));
  // Opening once more shows that a write made after the repair is complete on both sides and is
  // not withdrawn in its turn.
  f.open();
  EXPECT_EQ(queuedPaymentIds(*f.repo), (std::set<std::string>{"kept", "dup", "next"}));
}
