// Team access at size: the toggle of a building of 20 floors x 25 rooms in an access tree of about 20,000
// nodes with 5,000 rows already queued, through the real tree, bloc and repository, against the same grants
// written by bare DataRepository::upsert; and a team read of 2,000 grants from the stand-in with its local
// replace, against one REST select of the same rows.
#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

#include "bench/PropertyBenchData.h"
#include "core/backend/BackendClient.h"
#include "features/auth/domain/UserSession.h"
#include "features/property/domain/PropertyModel.h"
#include "features/team/data/AccessGrantRepositoryImpl.h"
#include "features/team/presentation/TeamAccessBloc.h"
#include "features/team/presentation/widgets/AccessTreeModel.h"
#include "features/team/presentation/widgets/PropertyAccessTree.h"
#include "tools/local_backend/LocalBackendHarness.h"

using namespace tenvora;
using namespace tenvora::bench;

namespace {

// Succeeds with no grants, so the toggle part runs without a backend behind its repository.
class NoRemote final : public AccessGrantRemoteDataSource {
 public:
  QCoro::Task<Result<TeamGrants>> fetchTeamGrants(std::string) override { co_return TeamGrants{}; }
};

// Opens a repository in its own folder for a fixed signed-in owner. The client may be null, in
// which case there is no access token. A failed initialize aborts the process, since no figure
// would mean anything after it.
std::shared_ptr<DataRepository> openStore(const QString& folder, const std::string& url, const std::string& anon,
                                          std::shared_ptr<HttpClient> http, std::shared_ptr<BackendClient> client,
                                          std::string owner) {
  DataRepositoryConfig config;
  config.backendUrl = url;
  config.anonKey = anon;
  config.httpClient = std::move(http);
  config.accessToken = [client] { return client ? client->accessToken() : std::nullopt; };
  config.currentUserId = [owner] { return std::optional<std::string>(owner); };
  config.lastUser = {[] { return std::optional<std::string>(); }, [](const std::string&) {}};
  config.folder = folder;
  auto repo = DataRepository::create(config).value();
  if (!repo->initialize()) std::abort();
  return repo;
}

std::shared_ptr<UserSession> landlordSession(const std::string& id) {
  UserModel u;
  u.userId = id;
  u.role = UserRole::landlord;
  return std::make_shared<UserSession>(u);
}

// The four use cases share one repository, so grants, revokes and reads meet the same store.
std::shared_ptr<TeamAccessBloc> blocOver(std::shared_ptr<AccessGrantRepository> repo, std::shared_ptr<UserSession> s) {
  return std::make_shared<TeamAccessBloc>(
      AccessGrantUseCases{std::make_shared<GetUserAccessUseCase>(repo), std::make_shared<GrantPropertyAccessUseCase>(repo),
                          std::make_shared<RevokePropertyAccessUseCase>(repo),
                          std::make_shared<GetTeamAccessGrantsUseCase>(repo)},
      std::move(s));
}

// Keeps handling events and rechecks the condition after each pass of roughly 5 ms at most. It
// does not sleep and has no time limit, so it returns only once done() holds.
void spinUntil(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The tree widget takes models rather than stored records. The type is passed in as text because
// the caller already knows it.
PropertyModel modelOf(const Property& p, const char* type) {
  PropertyModel m;
  m.propertyId = p.propertyId;
  m.userId = p.userId;
  m.propertyName = p.propertyName;
  m.parentId = p.parentId;
  m.propertyType = std::string(type);
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QTemporaryDir dir;
  const std::string member = newUuid();
  const std::string bareMember = newUuid();

  // ----- the toggle -----
  auto store = openStore(dir.path() + "/toggle", "http://127.0.0.1:9", "anon", nullptr, nullptr, kOwner);
  // Filled with parents before children, so the front entry is the site; the toggle's end
  // condition relies on that.
  std::vector<PropertyModel> tree;
  std::vector<std::string> toggled;
  std::string building;
  (void)store->localOnlyBatch([&]() -> VoidResult {
    Property site = node("Site", PropertyType::site, std::nullopt);
    site.userId = kOwner;
    writeLocal(*store, site);
    tree.push_back(modelOf(site, "site"));
    // 38 buildings of 20 floors and 25 rooms: 1 + 38 + 760 + 19,000 = 19,799 nodes.
    for (int b = 0; b < 38; ++b) {
      Property bl = node("Building " + std::to_string(b), PropertyType::building, site.propertyId);
      bl.userId = kOwner;
      writeLocal(*store, bl);
      tree.push_back(modelOf(bl, "building"));
      // The first building is the one toggled later.
      if (b == 0) building = *bl.propertyId;
      for (int f = 0; f < 20; ++f) {
        Property fl = node("Floor " + std::to_string(f), PropertyType::floor, bl.propertyId);
        fl.userId = kOwner;
        writeLocal(*store, fl);
        tree.push_back(modelOf(fl, "floor"));
        for (int r = 0; r < 25; ++r) {
          Property rm = node("Room " + std::to_string(r), PropertyType::room, fl.propertyId);
          rm.userId = kOwner;
          writeLocal(*store, rm);
          tree.push_back(modelOf(rm, "room"));
        }
      }
    }
    return VoidResult{};
  });
  // 5,000 rows already queued.
  for (int i = 0; i < 5000; ++i) {
    // These rooms have no parent and are not added to the tree; they are there to fill the queue.
    Property p = node("Queued " + std::to_string(i), PropertyType::room, std::nullopt);
    p.userId = kOwner;
    (void)finish(store->upsert(p));
  }
  auto session = landlordSession(kOwner);
  auto repo = std::make_shared<AccessGrantRepositoryImpl>(std::make_shared<NoRemote>(), store, session);
  auto bloc = blocOver(repo, session);
  PropertyAccessTree view(tree, member, bloc);
  view.resize(600, 800);
  view.show();
  // Hands the bloc's states to the view, which the end condition of the toggle reads through its
  // model.
  auto sub = bloc->listen([&view](const TeamAccessState& s) { view.applyState(s); });
  bloc->add(UserAccessRequested{member});
  // The toggle must start from the loaded state, so the member's access is awaited first. The
  // extra event pass after it keeps leftover work out of the timing.
  spinUntil([&] { return std::holds_alternative<UserAccessLoaded>(bloc->state()); });
  QCoreApplication::processEvents();

  // Counts queued jobs whose URL holds both the grants table and this member's id, so neither the
  // 5,000 filler rows nor the bare member's grants are included.
  const auto grantRows = [&] {
    return store->queue().database().queryOne(
        "SELECT count(*) AS n FROM HttpJobs WHERE instr(url, 'user_property_access') > 0 AND instr(url, ?1) > 0", {member})
        ->integer("n").value_or(0);
  };
  // The building itself, its 20 floors and their 500 rooms: 521 grants.
  const int expected = 1 + 20 + 20 * 25;
  // Run once, because a second toggle would start from a building that is already granted.
  const double ours = bestOf(1, [&] {
    view.toggle(building);
    spinUntil([&] {
      // Finished when the 521 grants are queued, the building shows as granted and the site counts
      // 521 below it, so the time covers the writes and the model update. The queue count is
      // checked first, and its query runs on each pass within the measured time.
      return grantRows() == expected && view.accessModel()->nodeById(building)->granted &&
             view.accessModel()->nodeById(tree.front().propertyId.value())->grantedBelow == expected;
    });
  });
  // The same 521 properties, collected before the clock starts.
  std::vector<std::string> ids{building};
  for (auto& id : view.accessModel()->idsBelow(building)) ids.push_back(id);
  const double bare = bestOf(1, [&] {
    for (const auto& id : ids) {
      // Written for another member, so these are new grants and not updates of those the toggle
      // made.
      auto g = UserPropertyAccess::make(bareMember, id);
      g.updatedAt = systemClock()->now();
      (void)finish(store->upsert(g));
    }
  });

  // ----- the team read -----
  local::LocalBackendHarness harness;
  auto landlord = harness.backend().createAccount("bench-team@example.com", "Passw0rd!long", "landlord");
  std::vector<std::string> staff;
  for (int m = 0; m < 4; ++m)
    staff.push_back(harness.backend().createAccount("staff" + std::to_string(m) + "@example.com", "Passw0rd!long", "manager",
                                                    landlord.userId).userId);
  auto client = harness.makeClient();
  if (!finish(client->signInWithPassword(landlord.email, landlord.password))) return 2;
  // A second store in its own folder, this time with the real HTTP client and token, so the
  // toggle's queue plays no part in the read.
  auto readStore = openStore(dir.path() + "/read", harness.config().url, harness.config().anonKey, harness.http(), client,
                             landlord.userId);
  std::vector<std::string> props;
  (void)readStore->localOnlyBatch([&]() -> VoidResult {
    for (int i = 0; i < 500; ++i) {
      Property p = node("Unit " + std::to_string(i), PropertyType::room, std::nullopt);
      p.userId = landlord.userId;
      writeLocal(*readStore, p);
      harness.backend().adminInsert("properties", PropertyModel::fromStoredRecord(p).toJson());
      props.push_back(*p.propertyId);
    }
    return VoidResult{};
  });
  // Four staff members times 500 properties make the 2,000 grants.
  for (const auto& s : staff)
    for (const auto& p : props)
      harness.backend().adminInsert("user_property_access", Json{{"id", s + "_" + p}, {"user_id", s}, {"property_id", p}});
  auto readSession = landlordSession(landlord.userId);
  auto reader = std::make_shared<AccessGrantRepositoryImpl>(std::make_shared<AccessGrantRemoteDataSourceImpl>(client),
                                                            readStore, readSession);
  std::size_t fetched = 0;
  // Repeatable, unlike the toggle: a later run fetches the same grants again. The count is kept
  // outside the lambda for the printout.
  const double read = bestOf(3, [&] { fetched = finish(reader->fetchTeamGrants(landlord.userId)).value().size(); });
  std::vector<std::string> users = staff;
  // The landlord's id joins the filter, but no grant was inserted for it, so the select still
  // covers the staff's 2,000 rows.
  users.push_back(landlord.userId);
  const double select = bestOf(3, [&] {
    RestQuery q("user_property_access");
    q.select("user_id, property_id").in("user_id", users);
    (void)finish(client->rest().select(q));
  });

  std::printf("toggle: %d grants in a tree of %zu nodes, 5000 queued: ours %.0f us, bare upserts %.0f us\n", expected,
              tree.size(), ours, bare);
  std::printf("team read: %zu grants: ours %.0f us, one select %.0f us\n", fetched, read, select);
  // Above 1 means the full path is slower than the bare operation; 1.50 is half as long again.
  std::printf("ratio_toggle_vs_queue_writes=%.2f ratio_fetch_vs_select=%.2f\n", ours / bare, read / select);
  return 0;
}
