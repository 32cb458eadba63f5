/*
 * Drives PropertyBloc from events to states over a real local store, with a remote source that
 * fails on each request. The fixture wires repository, use cases and session together, and records
 * each delivered state as a short text beside a "published" mark for each property change notice,
 * all in one list. A test passes events to run and compares that list, so both the wording and the
 * order of states and notices are checked. The store and the session carry over from one run to
 * the next within a test, so later steps build on earlier ones.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/foundation/Uuid.h"
#include "features/auth/domain/AuthRepository.h"
#include "features/property/data/PropertyRepositoryImpl.h"
#include "features/property/presentation/PropertyBloc.h"
#include "tests/features/property/PropertyFixtures.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempHome.h"

using namespace tenvora;

namespace {

// Local store only: the backend is never reached in these flows.
class NoRemote final : public PropertyRemoteDataSource {
 public:
  QCoro::Task<Result<OwnerNodes>> fetchPropertiesByOwner(std::string) override {
    co_return Failure::network("offline");
  }
  QCoro::Task<Result<std::vector<std::string>>> fetchAccessiblePropertyIds(std::string) override {
    co_return Failure::network("offline");
  }
  QCoro::Task<Result<std::vector<Json>>> fetchPropertyLogs(std::vector<std::string>) override {
    co_return Failure::network("offline");
  }
  QCoro::Task<Result<std::string>> downloadPropertyFile(std::string) override { co_return Failure::network("offline"); }
  std::string storageEndpoint() const override { return "http://127.0.0.1:9/storage/v1"; }
};

// Answers the current user from the session shared with the bloc and the repository, so signIn
// changes all three at once. Signing in and refreshing fail, and logout reports success without
// touching the session.
class SessionAuth final : public AuthRepository {
 public:
  explicit SessionAuth(std::shared_ptr<UserSession> s) : session_(std::move(s)) {}
  QCoro::Task<Result<std::optional<UserModel>>> getCurrentUser() override { co_return session_->user(); }
  QCoro::Task<Result<AuthSessionData>> login(std::string, std::string) override { co_return Failure::auth("no"); }
  QCoro::Task<VoidResult> logout() override { co_return VoidResult{}; }
  QCoro::Task<Result<AuthSessionData>> refreshSession() override { co_return Failure::auth("no"); }

 private:
  std::shared_ptr<UserSession> session_;
};

// Turns a state into one line of kind, message or count, operation and source tag. A missing
// source reads "-", while a missing loading message leaves its place empty, which gives the two
// spaces in "loading  read cat".
std::string describe(const PropertyState& s) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        auto src = [](const std::optional<std::string>& x) { return x ? *x : std::string("-"); };
        if constexpr (std::is_same_v<T, PropertyInitial>) return "initial";
        else if constexpr (std::is_same_v<T, PropertyCreationStarted>) return "creation " + std::to_string(v.request);
        else if constexpr (std::is_same_v<T, PropertyLoading>)
          return "loading " + v.message.value_or("") + " " + std::string(enumName(v.operation)) + " " + src(v.source);
        else if constexpr (std::is_same_v<T, PropertiesLoaded>)
          return "loaded " + std::to_string(v.properties.size()) + " " + src(v.source);
        else if constexpr (std::is_same_v<T, PropertyOperationSuccess>)
          return "success " + std::string(enumName(v.operation)) + " " + src(v.source);
        else return "failure " + v.message + " " + src(v.source);
      },
      s);
}

class PropertyBlocFlows : public ::testing::Test {
 protected:
  // Opens the store in the temporary home and builds all use cases on one repository, so what one
  // event writes the next can read. The listeners are attached last, once the bloc exists.
  void SetUp() override {
    data = test::openLocalRepository(home.path(), clock);
    ASSERT_TRUE(data);
    auto repo = std::make_shared<PropertyRepositoryImpl>(data, std::make_shared<NoRemote>(), session, newUuid,
                                                         PropertyRepositoryImpl::Options{clock, {}, {}});
    bloc = std::make_shared<PropertyBloc>(
        PropertyUseCaseSet{std::make_shared<GetPropertiesUseCase>(repo), std::make_shared<CreatePropertyUseCase>(repo),
                           std::make_shared<BulkCreatePropertiesUseCase>(repo),
                           std::make_shared<UpdatePropertyUseCase>(repo), std::make_shared<DeletePropertyUseCase>(repo),
                           std::make_shared<AddPropertyOwnerUseCase>(repo),
                           std::make_shared<UpdatePropertyOwnerUseCase>(repo),
                           std::make_shared<RemovePropertyOwnerUseCase>(repo),
                           std::make_shared<ClearLocalPropertiesUseCase>(repo)},
        std::make_shared<GetCurrentUserUseCase>(std::make_shared<SessionAuth>(session)), session);
    listening = bloc->listen([this](const PropertyState& s) { seen.push_back(describe(s)); });
    // Notices go into the same list as the states, which is what lets a test see that a notice
    // came before the success state. Other data types are ignored.
    publishing = DataChangeNotifier::instance().stream([this](const DataType& t) {
      if (t == DataType::property) seen.push_back("published");
    });
  }
  void signIn() {
    UserModel u;
    u.userId = "landlord-1";
    u.role = UserRole::landlord;
    session->setUser(u);
  }
  // Forgets earlier entries, queues all the events before any draining, and returns what arrived
  // after the event loop was drained. Events passed together can therefore meet states that are
  // still equal to the previous one.
  std::vector<std::string> run(std::vector<PropertyEvent> events) {
    seen.clear();
    for (auto& e : events) bloc->add(std::move(e));
    test::drainEvents();
    test::drainEvents();
    return seen;
  }

  // Declared before the store so that it is destroyed after it; members go in reverse order.
  test::TempHome home;
  std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>();
  std::shared_ptr<UserSession> session = std::make_shared<UserSession>();
  std::shared_ptr<DataRepository> data;
  std::shared_ptr<PropertyBloc> bloc;
  std::vector<std::string> seen;
  // Declared last and so destroyed first, before the list and the bloc that the callbacks work
  // with.
  Subscription listening, publishing;
};

PropertyModel site(std::string name) {
  PropertyModel n;
  n.propertyName = std::move(name);
  n.propertyType = "site";
  return n;
}
}  // namespace

TEST_F(PropertyBlocFlows, NobodySignedIn) {
  using V = std::vector<std::string>;
  // The flag at the end decides whether the loading state carries a message: false leaves it
  // empty, true in the next check gives "Fetching Properties".
  EXPECT_EQ(run({FetchProperties{std::nullopt, "cat", false}}), (V{"loading  read cat", "failure User not authenticated cat"}));
  EXPECT_EQ(run({FetchProperties{std::nullopt, "cat", true}}),
            (V{"loading Fetching Properties read cat", "failure User not authenticated cat"}));
  EXPECT_EQ(run({CreateProperty{site("S"), {}, "d1"}}),
            (V{"loading Bulk Creating Properties create d1", "failure User not found d1"}));
  EXPECT_EQ(run({CreateBuildingHierarchy{std::nullopt, "S", "B", 1, 0, {1}, "main_catalogue"}}),
            (V{"loading Creating building hierarchy... create main_catalogue",
               "failure User not authenticated. main_catalogue"}));
  EXPECT_EQ(run({UpdateProperty{site("S"), {}, {}, "d1"}}), (V{"loading  update d1", "failure User not found d1"}));
}

TEST_F(PropertyBlocFlows, RequestsAnswerWithTheirTagAndPublishBeforeSuccess) {
  signIn();
  using V = std::vector<std::string>;
  // The new site is stored and announced before the success state reaches the listener, so whoever
  // reacts to either can already read it.
  EXPECT_EQ(run({CreateProperty{site("S"), {}, "d1"}}),
            (V{"loading Bulk Creating Properties create d1", "published", "success create d1"}));
  const auto& created = std::get<PropertyOperationSuccess>(bloc->state());
  ASSERT_TRUE(created.createdProperty);
  EXPECT_EQ(created.createdProperty->propertyId, created.propertyId);
  EXPECT_FALSE(created.createdProperty->userId);  // the event's node, only its id set
  // Copied out, because the next run moves the bloc on to another state while the id is needed
  // until the end of the test.
  const std::string id = *created.propertyId;

  EXPECT_EQ(run({FetchProperties{"p", "cat", false}}), (V{"loading  read cat", "loaded 1 cat"}));
  EXPECT_TRUE(stateCarries(bloc->state(), "p"));
  // The parent floor does not exist, so nothing can be generated and the request ends in a failure
  // without a notice.
  EXPECT_EQ(run({CreateMultipleRooms{"no-floor", 3, "cat"}}),
            (V{"loading Creating multiple rooms... create cat", "failure Could not generate properties for creation. cat"}));
  // Zero floors under an existing site give an empty batch, which is answered with the same
  // failure as an unknown parent.
  EXPECT_EQ(run({CreateFloorsAndRooms{id, 0, 0, {}, "cat"}}),
            (V{"loading Creating floors and rooms... create cat", "failure Could not generate properties for creation. cat"}));
  // Two floors are asked for but the room list has one entry; the lengths must match, and nothing
  // is stored.
  EXPECT_EQ(run({CreateBuildingHierarchy{id, std::nullopt, "B", 2, 0, {1}, "cat"}}),
            (V{"loading Creating building hierarchy... create cat",
               "failure Exception: Mismatch between floor count and roomsPerFloor list length. cat"}));
  EXPECT_EQ(run({CreateBuildingHierarchy{id, std::nullopt, "B", 1, 0, {2}, "cat"}}),
            (V{"loading Creating building hierarchy... create cat", "published", "success create cat"}));
  // The site from before, one building, one floor and its two rooms make 5, which also shows that
  // the three refused requests above left no nodes behind.
  EXPECT_EQ(data->get<Property>().value().size(), 5u);

  PropertyModel edited = PropertyModel::fromStoredRecord(data->get<Property>({Condition::eq("propertyId", id)}).value()[0]);
  // The update is sent without an owner id; the check after it expects the stored row to keep
  // landlord-1 rather than lose its owner.
  edited.userId.reset();
  EXPECT_EQ(run({UpdateProperty{edited, {}, {}, "d1"}}), (V{"loading  update d1", "published", "success update d1"}));
  EXPECT_EQ(data->get<Property>({Condition::eq("propertyId", id)}).value()[0].userId, "landlord-1");

  // Owner changes emit no loading state, and without a source the answer carries "-".
  EXPECT_EQ(run({AddPropertyOwner{id, PropertyOwner{"o1", "Almaz"}}}), (V{"published", "success update -"}));
  EXPECT_TRUE(stateCarries(bloc->state(), id));
  EXPECT_EQ(run({RemovePropertyOwner{"missing", "o1"}}), (V{"failure Failed to remove owner from property -"}));
  // An owner change sent with a source is answered with it, success and failure alike.
  EXPECT_EQ(run({UpdatePropertyOwner{id, PropertyOwner{"o1", "Almaz K"}, "page_owners"}}),
            (V{"published", "success update page_owners"}));
  EXPECT_EQ(run({RemovePropertyOwner{"missing", "o1", "page_owners"}}),
            (V{"failure Failed to remove owner from property page_owners"}));
  // Deleting answers with main_catalogue whatever the event's second field holds. Removing the
  // site takes the building, floor and rooms below it along, so the store ends up empty.
  EXPECT_EQ(run({DeleteProperty{id, "anything"}}),
            (V{"loading Deleting Properties delete main_catalogue", "published", "success delete main_catalogue"}));
  EXPECT_TRUE(data->get<Property>().value().empty());
}

TEST_F(PropertyBlocFlows, EqualStatesAreNotDeliveredButCreationRequestsAlwaysAre) {
  signIn();
  using V = std::vector<std::string>;
  // Both removals fail with the same message and no source, so the second state equals the first
  // and one delivery is expected.
  EXPECT_EQ(run({RemovePropertyOwner{"missing", "o1"}, RemovePropertyOwner{"missing", "o1"}}),
            (V{"failure Failed to remove owner from property -"}));
  // The two events are identical, but each state gets the next request number, 1 and then 2, so
  // they differ and both are delivered.
  EXPECT_EQ(run({StartPropertyCreation{"b1", PropertyType::floor}, StartPropertyCreation{"b1", PropertyType::floor}}),
            (V{"creation 1", "creation 2"}));
}
