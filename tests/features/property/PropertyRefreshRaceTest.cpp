/*
 * Lets edits, syncs, sign-outs and account switches happen in the middle of a property refresh and
 * checks that no stale backend row replaces newer local data. A refresh runs through the
 * repository into a remote that awaits a hook before each picture download, and the tests put the
 * competing work into that hook. One test plays a fixed race; the schedule fixtures fill a
 * Schedule with callbacks and compare the local store, the backend and the queue. Each schedule
 * also runs with the refresh window off, where a violation must appear. A last test feeds the
 * refresh malformed rows.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/data/repository/RefreshWindow.h"
#include "core/foundation/Uuid.h"
#include "features/property/data/PropertyLogRepositoryImpl.h"
#include "tests/features/property/PropertyStandIn.h"
#include "tests/support/EveryPropertyVisible.h"
#include "tests/support/StandInSync.h"

using namespace tenvora;
using namespace tenvora::test;

namespace {

// The backend reads with a hook at every picture download: what the user and the sync do meanwhile.
class HookedPropertyRemote final : public PropertyRemoteDataSource {
 public:
  explicit HookedPropertyRemote(std::shared_ptr<PropertyRemoteDataSource> inner) : inner_(std::move(inner)) {}
  QCoro::Task<Result<OwnerNodes>> fetchPropertiesByOwner(std::string ownerId) override {
    co_return co_await inner_->fetchPropertiesByOwner(std::move(ownerId));
  }
  QCoro::Task<Result<std::vector<std::string>>> fetchAccessiblePropertyIds(std::string userId) override {
    co_return co_await inner_->fetchAccessiblePropertyIds(std::move(userId));
  }
  QCoro::Task<Result<std::vector<Json>>> fetchPropertyLogs(std::vector<std::string> ids) override {
    co_return co_await inner_->fetchPropertyLogs(std::move(ids));
  }
  // The hook is awaited before the inner download starts, so its work is finished while the
  // refresh that asked for the picture is still waiting. By then the refresh has read the rows,
  // since the picture's URL comes from one of them.
  QCoro::Task<Result<std::string>> downloadPropertyFile(std::string objectPath) override {
    if (duringDownload) {
      // A hook that sets duringDownload to null destroys the function stored there. The copy keeps
      // the lambda and its captures alive until the awaited coroutine has ended.
      auto hook = duringDownload;  // the hook may replace itself
      co_await hook();
    }
    co_return co_await inner_->downloadPropertyFile(std::move(objectPath));
  }
  std::string storageEndpoint() const override { return inner_->storageEndpoint(); }
  // Empty means a plain download. Tests set it just before a refresh.
  std::function<QCoro::Task<>()> duringDownload;

 private:
  std::shared_ptr<PropertyRemoteDataSource> inner_;
};

class PropertyRefreshRace : public PropertyStandIn {
 protected:
  void SetUp() override {
    // The base set-up must run first: the remote wrapped below, and the store, session and clock
    // handed to the repository, come from it.
    PropertyStandIn::SetUp();
    hooked = std::make_shared<HookedPropertyRemote>(remote);
    // Takes the place of the fixture's repository, so refresh() and the edits in these tests go
    // through the hooked remote.
    repository = std::make_shared<PropertyRepositoryImpl>(
        data, hooked, session, newUuid,
        PropertyRepositoryImpl::Options{clock,
                                        [](std::string b, std::string n) -> QCoro::Task<Result<std::string>> {
                                          co_return fakeCompress(b, n);
                                        },
                                        {}});
  }
  // A node the schedule never edits, with a picture under a new name: the next refresh downloads it.
  void newPicture(const std::string& id) {
    // The counter makes each path new, p1.jpg and then p2.jpg, so no picture cached earlier can
    // spare the refresh its download and with it the hook.
    const std::string path = "properties/" + id + "/p" + std::to_string(++pictures) + ".jpg";
    EXPECT_TRUE(runTask(client->storage().upload("property-files", path, "JPEG")).ok());
    const std::string url = client->storage().publicUrl("property-files", path);
    harness.backend().adminUpdate("properties", id, Json{{"property_picture_urls", Json::array({url})}});
  }
  // Edits the way a user would: it loads the local row, changes the given fields and saves through
  // the repository, which queues the write. A field passed as nullopt keeps its local value.
  QCoro::Task<> rename(std::string id, std::optional<std::string> name, std::optional<std::string> address = {}) {
    const auto rows = data->get<Property>({Condition::eq("propertyId", id)}).value();
    EXPECT_EQ(rows.size(), 1u);
    // A coroutine cannot use ASSERT_EQ, which leaves by a plain return, so the empty case is
    // checked again before front() is called.
    if (rows.empty()) co_return;
    PropertyModel node = PropertyModel::fromStoredRecord(rows.front());
    if (name) node.propertyName = *name;
    if (address) node.propertyAddress = *address;
    auto updated = co_await repository->updateProperty(node);
    EXPECT_TRUE(updated.ok()) << updated.failure().message;
  }
  // A sync that succeeds when it was meant to fail is an error too, so a fault that never took
  // effect does not go unnoticed.
  QCoro::Task<> sync(bool succeeds = true) {
    const SyncResult r = co_await syncToStandIn(data, client, clock);
    EXPECT_EQ(r.success, succeeds) << r.message;
  }
  std::string localName(const std::string& id) {
    const auto rows = data->get<Property>({Condition::eq("propertyId", id)}).value();
    // The marker tells a missing row from one whose name is empty.
    return rows.empty() ? "<none>" : rows.front().propertyName;
  }
  Json backendNode(const std::string& id) { return backendRow(harness, "properties", id); }

  std::shared_ptr<HookedPropertyRemote> hooked;
  int pictures = 0;
};

}  // namespace

TEST_F(PropertyRefreshRace, ARenameTheSyncSendsDuringTheDownloadsHoldsWhetherTheSyncSucceedsOrFails) {
  // After a successful sync the queue is empty and no longer shows that the site was edited; after
  // a failed one the write is still queued. The name must hold both ways.
  for (const bool syncFails : {false, true}) {
    SCOPED_TRACE(syncFails ? "the sync fails" : "the sync succeeds");
    const std::string site = newUuid(), decoy = newUuid();
    // Written by a device whose clock runs ahead: no time comparison could keep the edit, the window does.
    seed(row(site, "Sunrise", "site", std::nullopt, clock->now().add(std::chrono::hours(1))));
    // The decoy carries the picture. The site itself must not be touched on the backend by
    // anything but the sync.
    seed(row(decoy, "Hilltop", "site"));
    refresh();
    runTask(rename(site, "Sunrise Park"));
    newPicture(decoy);
    hooked->duringDownload = [&]() -> QCoro::Task<> {
      // Clearing the hook first limits the sync to one run, however many downloads the refresh
      // makes.
      hooked->duringDownload = nullptr;
      if (syncFails) harness.backend().addFault(unavailable("/rest/v1/properties", "POST"));
      co_await sync(!syncFails);
      // The fault must go before the second half of the test, whose sync has to succeed.
      harness.backend().clearFaults();
    };
    // This refresh reads the site as "Sunrise" and then waits at the decoy's picture while the
    // hook syncs "Sunrise Park". Writing the row it read would undo the rename.
    const auto listed = refresh();
    EXPECT_EQ(localName(site), "Sunrise Park");
    const auto it = std::find_if(listed.begin(), listed.end(), [&](const auto& n) { return n.propertyId == site; });
    ASSERT_NE(it, listed.end());
    EXPECT_EQ(it->propertyName, "Sunrise Park");
    // In the failing round the backend still has the old name and the rename waits as one POST; in
    // the other the name has arrived and the queue is empty.
    EXPECT_EQ(backendNode(site)["property_name"], syncFails ? "Sunrise" : "Sunrise Park");
    EXPECT_EQ(queued("POST"), syncFails ? 1 : 0);

    // The address edit starts from the local row, name included, so a stale name left by the
    // refresh would be carried along with it. In the failing round this sync also delivers the
    // rename that was held back.
    runTask(rename(site, std::nullopt, "Bole Road"));
    runTask(sync());
    refresh();
    EXPECT_EQ(localName(site), "Sunrise Park");
    EXPECT_EQ(backendNode(site)["property_name"], "Sunrise Park");
    EXPECT_EQ(backendNode(site)["property_address"], "Bole Road");
  }
}

// Random schedules over three sites (renames, creates, deletes, syncs that succeed or fail, refreshes downloading
// a picture with changes, sign-outs and account switches at the download), checked after every step: no local
// node older than the user's edit, no deleted one back, every unsent edit queued. The answer is the first broken
// invariant, empty when none.
class PropertySchedule : public PropertyRefreshRace {
 protected:
  // Wires the schedule's callbacks to the property repository, runs it and returns the violation
  // it recorded. The callbacks capture locals by reference, so they are valid only until this
  // method returns.
  std::string runSchedule(unsigned seed, int steps) {
    Schedule schedule;
    for (int k = 0; k < 3; ++k) {
      const std::string id = newUuid();
      // The parameter seed hides the fixture's method of that name, hence the qualified call.
      PropertyStandIn::seed(row(id, "Name0", "site"));
      // Expected maps each node to the name the user last gave it; the check goes through this
      // map.
      schedule.expected[id] = "Name0";
    }
    // The decoy stays out of expected, so no invariant is checked on it. It exists to give each
    // refresh a download.
    const std::string decoy = newUuid();
    PropertyStandIn::seed(row(decoy, "Decoy", "site"));
    // The edits load local rows, so the seeded sites must be in the local store before the first
    // step.
    refresh();
    schedule.edit = [this](std::string id, std::string name) { return rename(std::move(id), std::move(name)); };
    // Answers the id the repository gave the new site, or nullopt when the creation failed, so
    // that the schedule can follow the node from then on.
    schedule.create = [this](std::string name) -> QCoro::Task<std::optional<std::string>> {
      PropertyModel site;
      site.propertyName = name;
      site.propertyType = "site";
      auto made = co_await repository->createProperty(user, site);
      EXPECT_TRUE(made.ok()) << made.failure().message;
      co_return made.ok() ? std::optional<std::string>(made.value()) : std::nullopt;
    };
    schedule.remove = [this](std::string id) -> QCoro::Task<> {
      auto removed = co_await repository->deleteProperty(id);
      EXPECT_TRUE(removed.ok()) << removed.failure().message;
    };
    schedule.sync = [this](bool fails) { return syncFailingOrNot(data, client, clock, harness.backend(), fails); };
    schedule.refresh = [&](std::function<QCoro::Task<>()> atDownload) {
      // The new picture must be on the backend before the refresh reads the rows, or there is no
      // download at which atDownload could run.
      newPicture(decoy);
      hooked->duringDownload = std::move(atDownload);
      (void)runTask(repository->getProperties(user, true));  // fails when the user went meanwhile
      // Drops a hook the refresh never reached, such as when it failed early, so it cannot fire at
      // a later download.
      hooked->duringDownload = nullptr;
    };
    // Copied now, because signOut empties signedInId and restore needs the id afterwards.
    const std::string me = *signedInId;
    schedule.signOut = [this] { signedInId.reset(); };
    // A fresh id stands for another account, so work begun for the first user finds a different
    // one signed in.
    schedule.switchAccount = [this] { signedInId = newUuid(); };
    schedule.restore = [this, me] { signedInId = me; };
    // Looks at each expected node in three places: the local row, the backend row and the queued
    // writes. The first broken invariant is returned at once, and an empty string means that all
    // of them hold.
    schedule.check = [&]() -> std::string {
      for (const auto& [id, name] : schedule.expected) {
        const auto rows = data->get<Property>({Condition::eq("propertyId", id)}).value();
        const Json onBackend = backendNode(id);
        // Nullopt means that the row does not exist, which the check must tell apart from a row
        // with an old name.
        const auto held = rows.empty() ? std::nullopt : std::optional<std::string>(rows.front().propertyName);
        const auto sent = onBackend.is_null() ? std::nullopt : std::optional<std::string>(onBackend.value("property_name", ""));
        if (auto broken = recordViolation("node " + id, name, held, sent, queueWrites(*data, "properties", id)); !broken.empty())
          return broken;
      }
      return {};
    };
    schedule.run(seed, steps);
    return schedule.violation;
  }
};

TEST_F(PropertySchedule, NoScheduleBreaksAnInvariantAtAnyStep) {
  // The seed picks the schedule and each runs 14 steps, so a failing seed can be run again by
  // itself.
  expectEveryStepHolds([this](unsigned seed) { return runSchedule(seed, 14); });
}

// The same schedules with the refresh window switched off: a step of one of them shows the stale write.
TEST_F(PropertySchedule, WithoutTheRefreshWindowASchedulesStepBreaksAnInvariant) {
  // Guards the test above: if the schedules never reached the race, that test would pass without
  // proving anything, and this one would fail.
  expectAStepBreaksWithoutTheWindow([this](unsigned seed) { return runSchedule(seed, 14); });
}

// The same over three logs of a site, through the log repository: edits of the title, new logs, deletes.
class LogSchedule : public PropertyRefreshRace {
 protected:
  std::optional<PropertyLog> storedLog(const std::string& id) {
    const auto rows = data->get<PropertyLog>({Condition::eq("logId", id)}).value();
    return rows.empty() ? std::nullopt : std::optional<PropertyLog>(rows.front());
  }
  std::string runSchedule(unsigned seed, int steps) {
    // Shares the store and clock with the property repository, so log edits and the refresh meet
    // in the same local rows and the same queue.
    PropertyLogRepositoryImpl logs(data, everyPropertyVisible(data), clock);
    const std::string site = newUuid(), decoy = newUuid();
    PropertyStandIn::seed(row(site, "Site", "site"));
    PropertyStandIn::seed(row(decoy, "Decoy", "site"));
    Schedule schedule;
    for (int k = 0; k < 3; ++k) {
      const std::string id = newUuid();
      // The logs are put straight on the backend, and the refresh below brings them into the local
      // store. No local write is queued for them at the start.
      harness.backend().adminInsert("property_logs", Json{{"log_id", id}, {"property_id", site}, {"user_id", owner.userId},
                                                          {"log_type", "note"}, {"title", "Name0"},
                                                          {"created_at", "2026-01-02T10:00:00.000Z"}});
      schedule.expected[id] = "Name0";
    }
    refresh();
    schedule.edit = [&](std::string id, std::string name) -> QCoro::Task<> {
      auto held = storedLog(id);
      EXPECT_TRUE(held);
      // EXPECT_TRUE does not stop the coroutine, so it must end here before the empty optional is
      // read.
      if (!held) co_return;
      PropertyLogModel log = PropertyLogModel::fromStoredRecord(*held, *clock);
      log.title = name;
      auto updated = co_await logs.updateLog(log);
      EXPECT_TRUE(updated.ok()) << updated.failure().message;
    };
    schedule.create = [&](std::string name) -> QCoro::Task<std::optional<std::string>> {
      PropertyLogModel log;
      // The log's id is chosen by the caller, unlike a site's, which createProperty returns.
      log.logId = newUuid();
      log.propertyId = site;
      log.userId = owner.userId;
      log.title = name;
      log.createdAt = clock->now();
      auto added = co_await logs.addLog(log);
      EXPECT_TRUE(added.ok()) << added.failure().message;
      co_return added.ok() ? std::optional<std::string>(log.logId) : std::nullopt;
    };
    schedule.remove = [&](std::string id) -> QCoro::Task<> {
      auto removed = co_await logs.deleteLog(id);
      EXPECT_TRUE(removed.ok()) << removed.failure().message;
    };
    schedule.sync = [this](bool fails) { return syncFailingOrNot(data, client, clock, harness.backend(), fails); };
    // Logs have no refresh of their own here: they are pulled along with the properties, and the
    // decoy's picture again opens the gap in which the hook runs.
    schedule.refresh = [&](std::function<QCoro::Task<>()> atDownload) {
      newPicture(decoy);
      hooked->duringDownload = std::move(atDownload);
      (void)runTask(repository->getProperties(user, true));
      hooked->duringDownload = nullptr;
    };
    const std::string me = *signedInId;
    schedule.signOut = [this] { signedInId.reset(); };
    schedule.switchAccount = [this] { signedInId = newUuid(); };
    schedule.restore = [this, me] { signedInId = me; };
    schedule.check = [&]() -> std::string {
      for (const auto& [id, title] : schedule.expected) {
        const auto stored = storedLog(id);
        const Json onBackend = backendRow(harness, "property_logs", id);
        // A stored log without a title counts as an empty title, while nullopt is kept for a log
        // that is not there.
        const auto held = stored ? std::optional<std::string>(stored->title.value_or("")) : std::nullopt;
        const auto sent = onBackend.is_null() ? std::nullopt : std::optional<std::string>(onBackend.value("title", ""));
        if (auto broken = recordViolation("log " + id, title, held, sent, queueWrites(*data, "property_logs", id));
            !broken.empty())
          return broken;
      }
      return {};
    };
    schedule.run(seed, steps);
    return schedule.violation;
  }
};

TEST_F(LogSchedule, NoScheduleBreaksAnInvariantAtAnyStep) {
  expectEveryStepHolds([this](unsigned seed) { return runSchedule(seed, 14); });
}

TEST_F(LogSchedule, WithoutTheRefreshWindowASchedulesStepBreaksAnInvariant) {
  expectAStepBreaksWithoutTheWindow([this](unsigned seed) { return runSchedule(seed, 14); });
}

// Each case damages one column of a row already held locally and adds a sound row beside it. The
// refresh must succeed, take the sound row and list the damaged one once.
TEST_F(PropertyRefreshRace, AnOddRowIsSkippedItsLocalCopyKeptAndTheRestOfTheRefreshGoesOn) {
  struct Case {
    const char* column;
    Json value;
    bool odd;  // false: the stand-in stores the value in a form that reads, and the row is taken
  };
  const std::vector<Case> cases{
      {"owners", Json::array({nullptr}), true},
      {"owners", Json::object(), true},
      {"owners", Json::array({Json{{"name", Json::array()}}}), true},
      {"property_picture_urls", "text", false},
      {"property_picture_urls", Json::array({5, nullptr}), true},
      {"property_condition", 5, false},
      {"property_type", Json::array({"room"}), false},
  };
  for (const auto& [column, value, odd] : cases) {
    SCOPED_TRACE(std::string(column) + " = " + value.dump());
    const std::string oddId = newUuid(), fresh = newUuid();
    seed(row(oddId, "Odd", "site"));
    refresh();
    // The name changes in the same update as the damaged column, so the local name shows whether
    // the backend's row was taken.
    harness.backend().adminUpdate("properties", oddId, Json{{column, value}, {"property_name", "Renamed"}});
    seed(row(fresh, "Fresh", "site"));
    auto listed = runTask(repository->getProperties(user, true));
    ASSERT_TRUE(listed.ok()) << listed.failure().message;
    const auto ids = idsOf(listed.value());
    EXPECT_EQ(std::count(ids.begin(), ids.end(), oddId), 1);  // listed from its local copy
    EXPECT_EQ(std::count(ids.begin(), ids.end(), fresh), 1);
    // With owners as [null] the row is skipped and the name stays "Odd"; with property_condition
    // as 5 the row is taken and the name becomes "Renamed".
    EXPECT_EQ(localName(oddId), odd ? "Odd" : "Renamed");
    EXPECT_EQ(localName(fresh), "Fresh");
    harness.backend().adminDelete("properties", oddId);  // the next case starts without it
    // The fresh site is still on the backend, so the answer is not empty and the refresh may
    // purge. That the odd row now goes shows a kept local copy is not held for good.
    refresh();
    EXPECT_EQ(localName(oddId), "<none>");
  }
}
