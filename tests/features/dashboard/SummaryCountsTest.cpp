/*
 * Checks how descendants and active leases are counted over a property tree, from the plain
 * function up to the blocs that publish the counts. CountsWorld supplies one store, one session
 * and one property list, and the repositories combine these into counts per node or into totals.
 * Requests that overlap share a computation as long as neither the data nor the signed-in user
 * changes between them. The blocs keep what the repositories answer, reload on a refresh or a
 * lease change, and drop everything at logout. Work runs on the event loop, so each test drains it
 * or waits for a state before it looks.
 */
#include <gtest/gtest.h>

#include "core/foundation/DataChangeNotifier.h"
#include "core/foundation/EventBus.h"
#include "features/auth/domain/AuthEvents.h"
#include "features/auth/domain/UserSession.h"
#include "features/finance/data/summary/NodeCounts.h"
#include "features/finance/data/summary/SummaryCountRepository.h"
#include "features/finance/presentation/summary/SummaryBloc.h"
#include "features/finance/presentation/summary/TotalSummaryBloc.h"
#include "tests/features/dashboard/DashboardFixtures.h"

namespace tenvora {
namespace {

using test::node;

// Gives a copy of the first match, or an empty map for an unknown id. Indexing that copy yields 0
// for a missing key, so the number of models is checked separately where a node's presence
// matters.
std::map<std::string, int> countsOf(const std::vector<SummaryCountModel>& models, const std::string& id) {
  for (const auto& m : models)
    if (m.propertyId == id) return m.propertyCounts;
  return {};
}

// The tree holds one site, 2 buildings, 2 x 3 = 6 floors and 6 x 4 = 24 rooms. A node is not
// counted among its own descendants, which is why the site has 0 sites and a room has 0 rooms.
TEST(NodeCountsTest, CountsDescendantsAndLeasesBelowEachNode) {
  std::vector<PropertyModel> nodes = {node("s", "site")};
  for (int b = 0; b < 2; ++b) {
    const std::string bid = "b" + std::to_string(b);
    nodes.push_back(node(bid, "building", "s"));
    for (int f = 0; f < 3; ++f) {
      const std::string fid = bid + "f" + std::to_string(f);
      nodes.push_back(node(fid, "floor", bid));
      for (int r = 0; r < 4; ++r) nodes.push_back(node(fid + "r" + std::to_string(r), "room", fid));
    }
  }
  // The second argument gives the active leases per unit, and they add up towards the root: 2 + 1
  // = 3 at the site. Floor b0f0 gets only the 2 from its own room, as the other lease lies in the
  // second building.
  const auto models = computeNodeCounts(nodes, {{"b0f0r0", 2}, {"b1f2r3", 1}});
  const std::map<std::string, int> site = {{"sites", 0}, {"buildings", 2}, {"floors", 6}, {"rooms", 24}, {"tenants", 3}};
  EXPECT_EQ(countsOf(models, "s"), site);
  EXPECT_EQ(countsOf(models, "b0f0")["tenants"], 2);
  EXPECT_EQ(countsOf(models, "b0f0r0")["rooms"], 0);
  EXPECT_EQ(models.size(), nodes.size());
}

TEST(NodeCountsTest, OtherCasingCountsAMissingTypeIsLeftOutAndALoopEnds) {
  // Here s holds f, which holds r and the untyped x, while l1 and l2 name each other as parent.
  // Without a cut, a walk down from l1 would never end.
  const std::vector<PropertyModel> nodes = {node("s", "Site"),       node("f", "floor", "s"), node("r", "Room", "f"),
                                            node("x", std::nullopt, "f"), node("l1", "floor", "l2"),
                                            node("l2", "room", "l1")};
  const auto models = computeNodeCounts(nodes, {{"r", 1}});
  EXPECT_EQ(countsOf(models, "s")["rooms"], 1);
  EXPECT_EQ(countsOf(models, "s")["floors"], 1);
  EXPECT_EQ(countsOf(models, "s")["tenants"], 1);
  EXPECT_EQ(models.size(), 5u) << "the node without a type is left out";
  EXPECT_EQ(countsOf(models, "l1")["rooms"], 1) << "the loop is followed once, then cut";
  // The floor l1 is listed as a child of l2, yet 0 is expected, because the link from l2 back to
  // l1 is the one that is cut.
  EXPECT_EQ(countsOf(models, "l2")["floors"], 0);
}

struct CountsWorld {
  test::TempStore store;
  std::shared_ptr<UserSession> session = std::make_shared<UserSession>();
  std::shared_ptr<test::ListedProperties> properties = std::make_shared<test::ListedProperties>();

  CountsWorld() {
    // There is no floor on purpose, so that level must come out as 0. The node without a type must
    // not be counted anywhere.
    properties->nodes = {node("s", "site"), node("b", "building", "s"), node("r1", "Room", "b"), node("r2", "room", "b"),
                         node("odd", std::nullopt, "b")};
    // Open, ended, without tenant, on an invisible unit, of another owner: only the first counts.
    auto lease = [](std::string id, std::optional<std::string> tenant, std::string unit, bool ended, std::string owner) {
      Contract c;
      c.contractId = std::move(id);
      c.userId = std::move(owner);
      c.tenantId = std::move(tenant);
      c.propertyId = std::move(unit);
      c.contractStartDate = DateTime::local(2025, 1, 1);
      if (ended) c.contractEndedOn = DateTime::local(2025, 6, 1);
      return c;
    };
    // Unit r1 carries two open leases of owner-1, c1 and c1b, so the tenant count expected by the
    // tests below is 2 and not 1.
    store.put(lease("c1", "t1", "r1", false, "owner-1"));
    store.put(lease("c1b", "t9", "r1", false, "owner-1"));
    store.put(lease("c2", "t2", "r2", true, "owner-1"));
    store.put(lease("c3", std::nullopt, "r2", false, "owner-1"));
    store.put(lease("c4", "t4", "elsewhere", false, "owner-1"));
    store.put(lease("c5", "t5", "r2", false, "someone-else"));
  }
  // A missing role gets the landlord's id but stays missing in the user model, so the code under
  // test has to treat it as a landlord. A manager has an id of its own and reaches the leases of
  // owner-1 only through createdBy.
  void signIn(std::optional<UserRole> role = UserRole::landlord, std::optional<std::string> createdBy = {}) {
    UserModel u;
    u.userId = role.value_or(UserRole::landlord) == UserRole::landlord ? "owner-1" : "manager-1";
    u.role = role;
    u.createdBy = createdBy;
    session->setUser(u);
  }
};

TEST(SummaryCountsTest, ConcurrentRequestsShareOneComputationAndAChangeGivesFreshFigures) {
  CountsWorld w;
  w.signIn();
  SummaryCountRepository source(w.store.data, w.session, w.properties);
  const PropertyType types[] = {PropertyType::site, PropertyType::building, PropertyType::floor, PropertyType::room};
  std::vector<QCoro::Task<Result<std::vector<SummaryCountModel>>>> asked;
  // All four requests are made before one is awaited. A QCoro task starts running when it is
  // called, so the later ones find the first computation still under way and can join it.
  for (PropertyType type : types) asked.push_back(source.computeCounts(type));
  std::map<PropertyType, std::vector<SummaryCountModel>> shared;
  for (std::size_t i = 0; i < asked.size(); ++i) {
    auto r = test::runTask(std::move(asked[i]));
    ASSERT_TRUE(r.ok()) << r.failure().message;
    shared[types[i]] = r.value();
  }
  EXPECT_EQ(source.computationsStarted(), 1);
  for (PropertyType type : types) {
    test::drainEvents();  // a later turn of the event loop
    for (const auto& m : shared[type]) EXPECT_EQ(m.propertyType, type);
    EXPECT_EQ(shared[type], test::runTask(source.computeCounts(type)).value()) << "the same as alone";
  }
  test::drainEvents();
  EXPECT_EQ(shared[PropertyType::room].size(), 2u);
  // One shared computation plus one for each of the four requests made alone in the loop gives 5.
  // The loop awaits each to its end, so none of those can join another.
  EXPECT_EQ(source.computationsStarted(), 5) << "a finished computation is not handed out again";

  // A write between two concurrent requests: the later one does not join the earlier one's figures.
  auto before = source.computeCounts(PropertyType::site);
  Contract lease;
  lease.contractId = "c6";
  lease.userId = "owner-1";
  lease.tenantId = "t6";
  lease.propertyId = "r2";
  lease.contractStartDate = DateTime::local(2025, 1, 1);
  w.store.put(lease);
  auto after = source.computeCounts(PropertyType::site);
  // The earlier request keeps the figures from before the write, the 2 leases on r1. The later one
  // also sees c6 and gives 3. Having computed separately, they raise the count from 5 to 7.
  EXPECT_EQ(countsOf(test::runTask(std::move(before)).value(), "s")["tenants"], 2);
  EXPECT_EQ(countsOf(test::runTask(std::move(after)).value(), "s")["tenants"], 3);
  EXPECT_EQ(source.computationsStarted(), 7);
  test::drainEvents();

  // Another account on the same store does not share either.
  auto landlord = source.computeCounts(PropertyType::site);
  // The user changes while the landlord's request is still under way. The manager works for the
  // same owner and would see the same rows, but must not be given a computation begun for someone
  // else, so the count goes from 7 to 9.
  w.signIn(UserRole::manager, std::string("owner-1"));
  auto manager = source.computeCounts(PropertyType::site);
  EXPECT_TRUE(test::runTask(std::move(landlord)).ok());
  EXPECT_TRUE(test::runTask(std::move(manager)).ok());
  EXPECT_EQ(source.computationsStarted(), 9);
}

TEST(TotalCountsTest, TotalsOverTheVisibleNodesAndActiveLeases) {
  CountsWorld w;
  SummaryCountTotalsRepository totals(w.store.data, w.session, w.properties);
  // A new CountsWorld has no user, so this runs before the first signIn.
  auto signedOut = test::runTask(totals.getTotalAssetCounts(CountType::assets));
  ASSERT_FALSE(signedOut.ok());
  EXPECT_EQ(signedOut.failure().message, "Failed to get total asset counts: User not authenticated");

  struct Case {
    std::optional<UserRole> role;
    std::optional<std::string> createdBy;
  } cases[] = {{UserRole::landlord, {}}, {std::nullopt, {}}, {UserRole::manager, std::string("owner-1")}};
  // A landlord, a user without a role and a manager created by owner-1 must all arrive at the same
  // totals.
  for (const auto& c : cases) {
    w.signIn(c.role, c.createdBy);
    auto r = test::runTask(totals.getTotalAssetCounts(CountType::assets));
    ASSERT_TRUE(r.ok()) << r.failure().message;
    EXPECT_EQ(r.value(), (SummaryCountTotalModel{1, 1, 0, 2, 2, CountType::assets}));
  }
  // Without createdBy there is no owner whose leases a manager could count, so the result is a
  // failure and not a row of zeros.
  w.signIn(UserRole::manager, std::nullopt);
  EXPECT_FALSE(test::runTask(totals.getTotalAssetCounts(CountType::assets)).ok());
  EXPECT_EQ((SummaryCountTotalModel{1, 1, 0, 2, 2, CountType::assets}).toJson().dump(),
            R"({"total_sites":1,"total_buildings":1,"total_floors":0,"total_rooms":2,"total_tenants":2,"total_count_type":"ASSETS"})");
}

TEST(SummaryBlocTest, SignedOutIsIgnoredTypesMergeAndLogoutWipes) {
  CountsWorld w;
  auto bus = std::make_shared<EventBus>();
  auto source = std::make_shared<SummaryCountRepository>(w.store.data, w.session, w.properties);
  auto bloc = std::make_shared<SummaryBloc>(bus, std::make_shared<GetPropertyCountsUseCase>(source), w.session);

  bloc->add(GetPropertyCounts{PropertyType::room, std::nullopt});
  test::drainEvents();
  // A remembered type would be asked for again by the next refresh, so a request made while signed
  // out must leave no trace.
  EXPECT_TRUE(bloc->requestedTypes().empty()) << "not remembered while signed out";

  w.signIn();
  bloc->add(GetPropertyCounts{PropertyType::room, std::nullopt});
  // std::get throws on any other state, so the bloc has to be in SummaryCountsLoaded throughout,
  // with an empty map until the first answer.
  ASSERT_TRUE(test::waitUntil([&] { return std::get<SummaryCountsLoaded>(bloc->state()).counts.size() == 2; }));
  bloc->add(GetPropertyCounts{PropertyType::site, std::nullopt});
  // The site joins the two rooms already held, 2 + 1 = 3. If the new type replaced the old, the
  // size would be 1 and the wait would run out.
  ASSERT_TRUE(test::waitUntil([&] { return std::get<SummaryCountsLoaded>(bloc->state()).counts.size() == 3; }));
  const auto& counts = std::get<SummaryCountsLoaded>(bloc->state()).counts;
  EXPECT_EQ(counts.at("s").propertyCounts.at("rooms"), 2) << "a \"Room\" node counts as a room";
  EXPECT_EQ(counts.at("s").propertyCounts.at("tenants"), 2);
  EXPECT_EQ(counts.at("r1").propertyCounts.at("tenants"), 2) << "two leases on one room";
  const int computed = source->computationsStarted();
  bloc->add(RefreshPropertyCounts{});
  test::drainEvents();
  EXPECT_LE(source->computationsStarted(), computed + 1) << "a refresh of both types computes at most once";

  bus->publishNew<UserLoggedOutEvent>(DateTime::local(2026, 1, 1));
  // Both the counts and the remembered types must go, or a refresh after the next sign-in would
  // bring back what the last user had asked for.
  ASSERT_TRUE(test::waitUntil([&] { return std::get<SummaryCountsLoaded>(bloc->state()).counts.empty(); }));
  EXPECT_TRUE(bloc->requestedTypes().empty());
  bloc->close();
}

TEST(SummaryBlocTest, FailuresKeepKnownCountsAndShowAsErrorsOnlyWhenNoneAreKnown) {
  CountsWorld w;
  w.signIn();
  auto source = std::make_shared<SummaryCountRepository>(w.store.data, w.session, w.properties);
  auto bloc = std::make_shared<SummaryBloc>(nullptr, std::make_shared<GetPropertyCountsUseCase>(source), w.session);
  bloc->add(GetPropertyCounts{PropertyType::room, std::nullopt});
  ASSERT_TRUE(test::waitUntil([&] { return std::get<SummaryCountsLoaded>(bloc->state()).counts.size() == 2; }));

  // This message stands for a session that has ended, and the bloc passes over it in silence.
  w.properties->failure = Failure::server("User not authenticated");
  bloc->add(RefreshPropertyCounts{});
  test::drainEvents();
  EXPECT_TRUE(std::holds_alternative<SummaryCountsLoaded>(bloc->state())) << "left as it was";

  w.properties->failure = Failure::server("disk gone");
  // A copy from before the failing reads. One of them asks for sites, a type not held yet, and
  // even that must not replace the known rooms with an error.
  const SummaryState known = bloc->state();
  bloc->add(RefreshPropertyCounts{});
  bloc->add(GetPropertyCounts{PropertyType::site, std::nullopt});
  test::drainEvents();
  EXPECT_EQ(bloc->state(), known) << "a failed read keeps the counts already shown";
  bloc->close();

  w.properties->failure = Failure::server("disk gone");
  // The same failing source behind a bloc that knows no counts: with nothing to keep, the failure
  // becomes the state.
  auto fresh = std::make_shared<SummaryBloc>(nullptr, std::make_shared<GetPropertyCountsUseCase>(source), w.session);
  fresh->add(GetPropertyCounts{PropertyType::room, std::nullopt});
  ASSERT_TRUE(test::waitUntil([&] { return std::holds_alternative<SummaryError>(fresh->state()); }));
  EXPECT_EQ(std::get<SummaryError>(fresh->state()).message, "Failed to compute asset counts: disk gone");
  fresh->close();
}

TEST(TotalSummaryBlocTest, LoadsReloadsOnLeaseChangesAndForgetsTheUserOnLogout) {
  CountsWorld w;
  auto bus = std::make_shared<EventBus>();
  auto source = std::make_shared<SummaryCountTotalsRepository>(w.store.data, w.session, w.properties);
  auto bloc = std::make_shared<TotalSummaryBloc>(std::make_shared<GetTotalAssetCountsUseCase>(source), bus);
  bloc->add(ClearTotalCountsCache{});
  test::drainEvents();
  EXPECT_TRUE(std::holds_alternative<TotalSummaryInitial>(bloc->state()));

  // The bloc is given no notifier, so the change is sent through the process-wide one.
  DataChangeNotifier::instance().notify(DataType::lease);
  test::drainEvents();
  EXPECT_TRUE(std::holds_alternative<TotalSummaryInitial>(bloc->state())) << "no change reload before a first load";

  // Nobody is signed in, so this load fails. It still counts as the first load, and from then on a
  // lease change triggers another try.
  bloc->add(LoadTotalCounts{});
  ASSERT_TRUE(test::waitUntil([&] { return std::holds_alternative<TotalSummaryError>(bloc->state()); }));
  w.signIn();
  // Signing in does not reload by itself, and neither does a tenant change, so the error stays
  // until the lease notification below.
  DataChangeNotifier::instance().notify(DataType::tenant);
  test::drainEvents();
  EXPECT_TRUE(std::holds_alternative<TotalSummaryError>(bloc->state())) << "tenant changes do not reload";
  DataChangeNotifier::instance().notify(DataType::lease);
  ASSERT_TRUE(test::waitUntil([&] { return std::holds_alternative<TotalSummaryLoaded>(bloc->state()); }));
  EXPECT_EQ(loadedTotalRooms(bloc->state()), 2);

  bus->publishNew<UserLoggedOutEvent>(DateTime::local(2026, 1, 1));
  ASSERT_TRUE(test::waitUntil([&] { return std::holds_alternative<TotalSummaryInitial>(bloc->state()); }));
  bloc->close();
}

}  // namespace
}  // namespace tenvora
