#include <gtest/gtest.h>

#include <map>

#include "core/foundation/Uuid.h"
#include "tests/features/property/PropertyStandIn.h"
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
  QCoro::Task<Result<std::string>> downloadPropertyFile(std::string objectPath) override {
    if (duringDownload) {
      auto hook = duringDownload;  // the hook may replace itself
      co_await hook();
    }
    co_return co_await inner_->downloadPropertyFile(std::move(objectPath));
  }
  std::string storageEndpoint() const override { return inner_->storageEndpoint(); }
  std::function<QCoro::Task<>()> duringDownload;

 private:
  std::shared_ptr<PropertyRemoteDataSource> inner_;
};

class PropertyRefreshRace : public PropertyStandIn {
 protected:
  void SetUp() override {
    PropertyStandIn::SetUp();
    hooked = std::make_shared<HookedPropertyRemote>(remote);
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
    const std::string path = "properties/" + id + "/p" + std::to_string(++pictures) + ".jpg";
    EXPECT_TRUE(runTask(client->storage().upload("property-files", path, "JPEG")).ok());
    const std::string url = client->storage().publicUrl("property-files", path);
    harness.backend().adminUpdate("properties", id, Json{{"property_picture_urls", Json::array({url})}});
  }
  QCoro::Task<> rename(std::string id, std::optional<std::string> name, std::optional<std::string> address = {}) {
    const auto rows = data->get<Property>({Condition::eq("propertyId", id)}).value();
    EXPECT_EQ(rows.size(), 1u);
    if (rows.empty()) co_return;
    PropertyModel node = PropertyModel::fromStoredRecord(rows.front());
    if (name) node.propertyName = *name;
    if (address) node.propertyAddress = *address;
    auto updated = co_await repository->updateProperty(node);
    EXPECT_TRUE(updated.ok()) << updated.failure().message;
  }
  QCoro::Task<> sync(bool succeeds = true) {
    const SyncResult r = co_await syncToStandIn(data, client, clock);
    EXPECT_EQ(r.success, succeeds) << r.message;
  }
  std::string localName(const std::string& id) {
    const auto rows = data->get<Property>({Condition::eq("propertyId", id)}).value();
    return rows.empty() ? "<none>" : rows.front().propertyName;
  }
  Json backendNode(const std::string& id) { return backendRow(harness, "properties", id); }

  std::shared_ptr<HookedPropertyRemote> hooked;
  int pictures = 0;
};

}  // namespace

TEST_F(PropertyRefreshRace, ARenameTheSyncSendsDuringTheDownloadsHoldsWhetherTheSyncSucceedsOrFails) {
  for (const bool syncFails : {false, true}) {
    SCOPED_TRACE(syncFails ? "the sync fails" : "the sync succeeds");
    const std::string site = newUuid(), decoy = newUuid();
    // Written by a device whose clock runs ahead: the local-newer rule alone would not keep the edit.
    seed(row(site, "Sunrise", "site", std::nullopt, clock->now().add(std::chrono::hours(1))));
    seed(row(decoy, "Hilltop", "site"));
    refresh();
    runTask(rename(site, "Sunrise Park"));
    newPicture(decoy);
    hooked->duringDownload = [&]() -> QCoro::Task<> {
      hooked->duringDownload = nullptr;
      if (syncFails) harness.backend().addFault(unavailable("/rest/v1/properties", "POST"));
      co_await sync(!syncFails);
      harness.backend().clearFaults();
    };
    const auto listed = refresh();
    EXPECT_EQ(localName(site), "Sunrise Park");
    const auto it = std::find_if(listed.begin(), listed.end(), [&](const auto& n) { return n.propertyId == site; });
    ASSERT_NE(it, listed.end());
    EXPECT_EQ(it->propertyName, "Sunrise Park");
    EXPECT_EQ(backendNode(site)["property_name"], syncFails ? "Sunrise" : "Sunrise Park");
    EXPECT_EQ(queued("POST"), syncFails ? 1 : 0);

    runTask(rename(site, std::nullopt, "Bole Road"));
    runTask(sync());
    refresh();
    EXPECT_EQ(localName(site), "Sunrise Park");
    EXPECT_EQ(backendNode(site)["property_name"], "Sunrise Park");
    EXPECT_EQ(backendNode(site)["property_address"], "Bole Road");
  }
}

// Random interleavings of renames, refreshes (each downloading a picture, with renames and syncs at the
// download) and syncs over three nodes: after each schedule every rename is on the backend and here.
TEST_F(PropertyRefreshRace, NoScheduleOfEditsRefreshesAndSyncsUndoesAnEdit) {
  for (const unsigned seed : scheduleSeeds({1, 2, 3})) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Schedule schedule;
    for (int k = 0; k < 3; ++k) {
      schedule.records.push_back(newUuid());
      PropertyStandIn::seed(row(schedule.records.back(), "Name0", "site"));
      schedule.expected[schedule.records.back()] = "Name0";
    }
    const std::string decoy = newUuid();
    PropertyStandIn::seed(row(decoy, "Decoy", "site"));
    refresh();
    schedule.edit = [this](std::string id, std::string name) { return rename(std::move(id), std::move(name)); };
    schedule.sync = [this] { return sync(); };
    schedule.refresh = [&](std::function<QCoro::Task<>()> atDownload) {
      newPicture(decoy);
      hooked->duringDownload = std::move(atDownload);
      refresh();
      hooked->duringDownload = nullptr;
    };
    schedule.run(seed, 8);
    runTask(sync());
    refresh();
    for (const auto& [n, name] : schedule.expected) {
      EXPECT_EQ(localName(n), name) << n;
      EXPECT_EQ(backendNode(n)["property_name"], name) << n;
    }
    EXPECT_EQ(data->queue().count(), 0);
  }
}

TEST_F(PropertyRefreshRace, AnOddRowIsSkippedItsLocalCopyKeptAndTheRestOfTheRefreshGoesOn) {
  const std::vector<std::pair<const char*, Json>> cases{
      {"owners", Json::array({nullptr})},
      {"owners", Json::object()},
      {"owners", Json::array({Json{{"name", Json::array()}}})},
      {"property_picture_urls", "text"},
      {"property_picture_urls", Json::array({5, nullptr})},
      {"property_condition", 5},
      {"property_type", Json::array({"room"})},
  };
  for (const auto& [column, value] : cases) {
    SCOPED_TRACE(std::string(column) + " = " + value.dump());
    const std::string odd = newUuid(), fresh = newUuid();
    seed(row(odd, "Odd", "site"));
    refresh();
    harness.backend().adminUpdate("properties", odd, Json{{column, value}, {"property_name", "Renamed"}});
    seed(row(fresh, "Fresh", "site"));
    auto listed = runTask(repository->getProperties(user, true));
    ASSERT_TRUE(listed.ok()) << listed.failure().message;
    const auto ids = idsOf(listed.value());
    EXPECT_EQ(std::count(ids.begin(), ids.end(), odd), 1);  // listed from its local copy
    EXPECT_EQ(std::count(ids.begin(), ids.end(), fresh), 1);
    EXPECT_EQ(localName(odd), "Odd");
    EXPECT_EQ(localName(fresh), "Fresh");
    harness.backend().adminDelete("properties", odd);  // the next case starts without it
    refresh();
    EXPECT_EQ(localName(odd), "<none>");
  }
}
