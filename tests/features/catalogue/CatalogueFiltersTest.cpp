#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QTimer>

#include "features/property/domain/AdvancedPropertyFilters.h"
#include "features/property/presentation/catalogue/CatalogueFilterHolder.h"
#include "tests/support/EventLoop.h"

using namespace tenvora;

namespace {

// A loader whose answers the test releases one by one: each call waits for its gate, a timer that
// runs out only when released. (Awaiting a private signal such as objectNameChanged binds a null
// reference, which the sanitizer run reports.)
struct GatedLoader {
  std::vector<std::unique_ptr<QTimer>> gates;
  std::vector<Result<std::unordered_set<std::string>>> answers;
  CatalogueFilterHolder::IdLoader loader() {
    return [this]() -> QCoro::Task<Result<std::unordered_set<std::string>>> {
      const std::size_t i = gates.size();
      gates.push_back(std::make_unique<QTimer>());
      QTimer* gate = gates.back().get();
      gate->setSingleShot(true);
      gate->start(std::chrono::hours(1));
      co_await gate;
      co_return answers.at(i);
    };
  }
  void release(std::size_t i) {
    gates.at(i)->start(0);
    test::drainEvents();
  }
};

AdvancedPropertyFilters with(std::function<void(AdvancedPropertyFilters&)> f) {
  AdvancedPropertyFilters out = defaultAdvancedFilters();
  f(out);
  return out;
}

}  // namespace

TEST(AdvancedFilters, ActiveAndCountedKinds) {
  struct Case {
    const char* what;
    AdvancedPropertyFilters f;
    bool active;
    int count;
  };
  const std::vector<Case> cases{
      {"defaults", defaultAdvancedFilters(), false, 0},
      {"double occupied only", with([](auto& f) { f.doubleOccupied = true; }), true, 0},
      {"orphan lease false", with([](auto& f) { f.orphanLease = false; }), true, 0},
      {"bedrooms 1..10", with([](auto& f) { f.bedroomRange = {1, 10}; }), true, 1},
      {"bedrooms 0..10", with([](auto& f) { f.bedroomRange = {0, 10}; }), false, 0},
      {"area end moved", with([](auto& f) { f.areaRange = {0, 9999.5}; }), true, 1},
      {"types, statuses, tasks", with([](auto& f) {
         f.propertyTypes = {"room"};
         f.occupancyStatuses = {"vacant"};
         f.unresolvedTasks = false;
       }),
       true, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hasActiveAdvancedFilters(c.f), c.active) << c.what;
    EXPECT_EQ(activeAdvancedFilterCount(c.f), c.count) << c.what;
  }
  // The copy keeps an absent flag and clears one given as unset.
  const auto set = with([](auto& f) { f.orphanLease = true; });
  EXPECT_EQ(set.copyWith({.bedroomRange = FilterRange{1, 2}}).orphanLease, std::optional<bool>(true));
  EXPECT_EQ(set.copyWith({.orphanLease = std::optional<bool>()}).orphanLease, std::nullopt);
}

TEST(CatalogueFilterHolder, OperationsAsTabled) {
  GatedLoader load;
  load.answers = {std::unordered_set<std::string>{"R2"}};
  CatalogueFilterHolder h(load.loader());
  h.setSearchActive(true);
  EXPECT_TRUE(h.state().searchActive);
  (void)h.applyAdvancedFilters(with([](auto& f) { f.propertyTypes = {"room"}; }));  // no load needed
  EXPECT_EQ(h.state().advancedFilters.propertyTypes, std::set<std::string>{"room"});

  // On: after the load, the filters are back at their defaults and search is off.
  (void)h.toggleUnresolvedExpenseFilter(true);
  EXPECT_FALSE(h.state().unresolvedExpensesMode);  // waits for the load
  load.release(0);
  EXPECT_TRUE(h.state().unresolvedExpensesMode);
  EXPECT_FALSE(h.state().searchActive);
  EXPECT_EQ(h.state().advancedFilters, defaultAdvancedFilters());
  EXPECT_EQ(h.state().unresolvedLogPropertyIds, (std::unordered_set<std::string>{"R2"}));

  // Off keeps the ids; defaults applied keep the search flag as it was; clearing keeps it too.
  (void)h.toggleUnresolvedExpenseFilter(false);
  EXPECT_FALSE(h.state().unresolvedExpensesMode);
  EXPECT_EQ(h.state().unresolvedLogPropertyIds.size(), 1u);
  h.setSearchActive(true);
  (void)h.applyAdvancedFilters(defaultAdvancedFilters());
  EXPECT_TRUE(h.state().searchActive);
  h.clearAdvancedFilters();
  EXPECT_TRUE(h.state().searchActive);
  h.setSearchType(PropertySearchType::tenantName);
  EXPECT_EQ(h.state().searchType, PropertySearchType::tenantName);
  h.resetCatalogueFilters();
  EXPECT_EQ(h.state(), CatalogueFilterState{});
}

TEST(CatalogueFilterHolder, OverlappingLoadsApplyToTheStateCurrentAtTheirEndAndFailuresChangeNothing) {
  GatedLoader load;
  load.answers = {std::unordered_set<std::string>{"first"}, std::unordered_set<std::string>{"second"},
                  Result<std::unordered_set<std::string>>(Failure::server("disk"))};
  CatalogueFilterHolder h(load.loader());
  (void)h.applyAdvancedFilters(with([](auto& f) { f.unresolvedTasks = true; }));
  (void)h.toggleUnresolvedExpenseFilter(true);
  h.setSearchType(PropertySearchType::ownerName);  // meanwhile
  load.release(1);  // the toggle ends first
  EXPECT_TRUE(h.state().unresolvedExpensesMode);
  EXPECT_EQ(h.state().searchType, PropertySearchType::ownerName);
  load.release(0);  // then the filters, over the toggled state: the later completion wins its fields
  EXPECT_TRUE(h.state().unresolvedExpensesMode);
  EXPECT_TRUE(h.state().searchActive);
  EXPECT_EQ(h.state().advancedFilters.unresolvedTasks, std::optional<bool>(true));
  EXPECT_EQ(h.state().unresolvedLogPropertyIds, (std::unordered_set<std::string>{"first"}));

  const CatalogueFilterState before = h.state();
  (void)h.toggleUnresolvedExpenseFilter(true);
  load.release(2);
  EXPECT_EQ(h.state(), before);
}

TEST(AdvancedFilters, PassesAsTheEdgeCasesSay) {
  const auto mk = [](const std::string& id, const std::string& type, std::optional<std::string> parent,
                     std::optional<double> beds = std::nullopt) {
    PropertyModel p;
    p.propertyId = id;
    p.propertyType = type;
    p.propertyName = id;
    p.parentId = std::move(parent);
    p.bedroomCount = beds;
    return p;
  };
  const std::vector<PropertyModel> nodes{mk("B", "building", std::nullopt), mk("F", "floor", "B"), mk("R1", "room", "F", 2),
                                         mk("R2", "room", "F", 1)};
  const auto ids = [](const std::vector<PropertyModel>& list) {
    std::vector<std::string> out;
    for (const auto& n : list) out.push_back(*n.propertyId);
    return out;
  };
  const PropertyLedger none;
  const std::unordered_set<std::string> noIds;
  const auto rooms = with([](auto& f) { f.propertyTypes = {"room"}; });
  EXPECT_EQ(ids(applyAdvancedFilterPass(nodes, rooms, noIds, none, nodes)), (std::vector<std::string>{"R1", "R2"}));
  // Only a bedroom range: the floor passes the first pass, the second keeps its rooms instead.
  const auto beds = with([](auto& f) { f.bedroomRange = {0, 10}; f.doubleOccupied = false; });
  EXPECT_EQ(ids(applyAdvancedFilterPass(nodes, beds, noIds, none, nodes)), (std::vector<std::string>{"R1", "R2"}));
  // No unresolved tasks anywhere below: only a building without any passes.
  const std::unordered_set<std::string> r2{"R2"};
  const auto clean = with([](auto& f) { f.unresolvedTasks = false; });
  EXPECT_EQ(ids(applyAdvancedFilterPass(nodes, clean, r2, none, nodes)), (std::vector<std::string>{"R1"}));
  // Two open contracts without tenants count as double occupied.
  PropertyLedger two;
  Contract c;
  c.propertyId = "R1";
  two.contracts = {c, c};
  const auto doubled = with([](auto& f) { f.doubleOccupied = true; });
  EXPECT_EQ(ids(applyAdvancedFilterPass(nodes, doubled, noIds, two, nodes)), (std::vector<std::string>{"R1"}));
}
