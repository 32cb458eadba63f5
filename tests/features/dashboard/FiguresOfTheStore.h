#pragma once
// The dashboard keeps its figures and patches them at each change; whatever reaches the store (a write of this
// application, a teammate's row brought by a refresh, a payment) its figures equal those computed afresh over
// the store, after every step.
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/home/HomeShell.h"
#include "core/data/models/BackendRowForms.h"
#include "features/auth/domain/UserSession.h"
#include "features/finance/domain/summary/SummaryCountSources.h"
#include "features/lease/domain/LeaseRepository.h"
#include "features/lease/presentation/LeaseBloc.h"
#include "features/property/domain/PropertyRepository.h"
#include "features/property/data/PropertyLocalQueries.h"
#include "features/property/domain/VisibleProperties.h"
#include "features/property/presentation/PropertyBloc.h"
#include "features/property/presentation/PropertyLogBloc.h"
#include "features/property/presentation/catalogue/PropertyCataloguePage.h"
#include "features/reminders/domain/DashboardCalculator.h"
#include "tests/features/dashboard/DashboardAppFixture.h"
#include "tests/features/dashboard/DashboardFixtures.h"
#include "tests/support/EventLoop.h"
#include "tools/local_backend/LocalBackend.h"
#include "tools/local_backend/LocalBackendHarness.h"

namespace tenvora::test {

class FiguresFollowTheStore : public DashboardApp {
 protected:
  // The dashboard's figures computed afresh over the store: the user's properties, ledger, expense logs and room
  // count read now.
  std::optional<DashboardTotals> figuresOfTheStore() {
    const auto user = get<UserSession>()->user();
    if (!user) return std::nullopt;
    const auto properties = await(get<PropertyRepository>()->getProperties(*user, false));
    const LedgerLoaded ledger = ledgerOf(await(get<LeaseRepository>()->getLedgerData(std::nullopt)), properties);
    const auto counts = await(get<TotalCountsSource>()->getTotalAssetCounts(CountType::assets));
    DashboardCalculator calculator(get<DataRepository>(), get<VisibleProperties>(), get<Clock>());
    PropertiesLoaded loaded;
    loaded.properties = properties;
    auto fresh = calculator.computeDashboardTotals(loaded, ledger, page()->selectedMonth(), counts.totalRooms);
    EXPECT_TRUE(fresh.ok()) << fresh.failure().message;
    return fresh.ok() ? std::optional(fresh.value()) : std::nullopt;
  }
  static std::string text(const std::optional<DashboardTotals>& t) {
    if (!t) return "none";
    std::ostringstream out;
    out << "leased " << t->leasedRooms << ", vacant " << t->vacantRooms << ", pending " << t->pendingRooms
        << ", expected " << t->expectedThisMonth << ", collected " << t->collectedThisMonth << ", expenses "
        << t->expensesThisMonth << ", unresolved " << t->unresolvedExpenseCount << " / " << t->unresolvedExpenseTotal
        << ", overdue " << t->overdueCount << ", today " << t->dueTodayCount << ", soon " << t->dueSoonCount;
    return out.str();
  }
  // The nodes whose catalogue figures (open expenses on and below each, their amount) differ from those read
  // afresh from the store; none while the catalogue holds no figures yet.
  std::vector<std::string> catalogueDrift() {
    auto* catalogue = app_.find<PropertyCataloguePage>();
    if (!catalogue || !catalogue->logFigures()) return {"the catalogue holds no figures"};
    const auto user = get<UserSession>()->user();
    if (!user) return {};
    const auto nodes = await(get<PropertyRepository>()->getProperties(*user, false));
    auto queries = get<PropertyLocalQueries>();
    std::vector<std::string> out;
    for (const auto& n : nodes) {
      const std::string id = n.propertyId.value_or("");
      const auto counts = await(queries->countUnresolvedExpenses(nodes, id));
      const double amount = await(queries->unresolvedExpenseAmount(id, nodes));
      if (catalogue->logFigures()->expenses(id) != counts || catalogue->logFigures()->expenseAmount(id) != amount)
        out.push_back(id + " (" + std::to_string(catalogue->logFigures()->expenses(id).ownCount) + "+" +
                      std::to_string(catalogue->logFigures()->expenses(id).descendantCount) + " / " +
                      std::to_string(catalogue->logFigures()->expenseAmount(id)) + " against " +
                      std::to_string(counts.ownCount) + "+" + std::to_string(counts.descendantCount) + " / " +
                      std::to_string(amount) + ")");
    }
    return out;
  }
  // Once the change has gone through (the pages' reads are asynchronous), the figures shown are those of the
  // store; figures that drift stay apart, and the wait ends in the failure.
  void expectFiguresOfTheStore() {
    ASSERT_TRUE(app_.settle());
    const bool same = app_.waitFor([&] {
      return page() && page()->totals() && page()->totals() == figuresOfTheStore() && catalogueDrift().empty();
    });
    EXPECT_TRUE(same) << "shown: " << text(page() ? page()->totals() : std::nullopt)
                      << "\nof the store: " << text(figuresOfTheStore()) << "\ncatalogue nodes apart: "
                      << [&] {
                           std::string all;
                           for (const auto& d : catalogueDrift()) all += d + "; ";
                           return all;
                         }();
  }

  PropertyLogEntity expense(const std::string& id, const std::string& room, double amount) {
    PropertyLogEntity log;
    log.logId = id;
    log.propertyId = room;
    log.userId = app_.landlord().userId;
    log.logType = LogType::expense;
    log.title = "Repair";
    log.amount = amount;
    log.createdAt = DateTime::local(2026, 1, 8);
    return log;
  }
  // The seeded tree on the backend too, so that a refresh keeps it and brings what a teammate wrote there.
  void seedBackend() {
    const auto nodes = get<DataRepository>()->get<Property>();
    ASSERT_TRUE(nodes.ok());
    for (const auto& p : nodes.value()) app_.backend().backend().adminInsert("properties", toBackendRow(p));
  }
  // The catalogue once shown, so that its figures stand over its loaded tree; back to the dashboard.
  void showCatalogueOnce() {
    auto* shell = app_.page<HomeShell>();
    ASSERT_NE(shell, nullptr);
    shell->selectPage(1);
    ASSERT_TRUE(app_.waitFor([&] {
      auto* catalogue = app_.find<PropertyCataloguePage>();
      return catalogue && catalogue->hasLoaded() && !catalogue->isRefreshing();
    }));
    shell->selectPage(0);
  }
};


}  // namespace tenvora::test
