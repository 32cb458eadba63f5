#pragma once
// The running application with a signed-in landlord who owns one room unit, and the helpers the
// application tests of the lease tab share.
#include <QTest>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/registry/ServiceRegistry.h"
#include "core/data/repository/DataRepository.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/routes/ModalRoute.h"
#include "tests/support/AppHarness.h"
#include "tests/support/EventLoop.h"
#include "tests/support/StandInRepository.h"

namespace tenvora::test {

inline constexpr const char* kLeaseUnit = "unit-1";

class LeaseAppFixture : public ::testing::Test {
 protected:
  LeaseAppFixture() = default;
  explicit LeaseAppFixture(AppHarness::Options options) : app(std::move(options)) {}

  void SetUp() override {
    ASSERT_TRUE(app.start());
    app.passSplash();
    ASSERT_TRUE(app.signInAsLandlord());
    data = app.registry().get<DataRepository>();
    owner = app.landlord().userId;
    Property unit = sampleProperty(owner, kLeaseUnit);
    unit.propertyType = PropertyType::room;
    keep(unit);
  }

  template <class T>
  void keep(const T& record) {
    ASSERT_TRUE(data->upsertLocalOnly(record).ok());
  }
  // "tenant-1", living in the unit.
  void keepTenant() {
    Tenant t = sampleTenant(owner, "tenant-1");
    t.propertyId = kLeaseUnit;
    keep(t);
  }

  static void click(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    drainEvents();
  }
  // The first widget of kind T on the topmost route (dynamic_cast: T need not be a QObject class of its own).
  template <class T>
  static T* onTop() {
    ModalRoute* route = ModalRoute::topmost();
    if (!route) return nullptr;
    for (QWidget* w : route->findChildren<QWidget*>())
      if (auto* t = dynamic_cast<T*>(w)) return t;
    return nullptr;
  }
  // Waits for a dialog on top and takes its confirm action.
  bool confirmTopDialog() {
    if (!app.waitFor([] { return onTop<AppDialog>() != nullptr; })) return false;
    click(onTop<AppDialog>()->confirmButton());
    return true;
  }

  std::vector<Contract> contracts() { return data->get<Contract>(std::vector<Condition>{}).value(); }
  std::optional<Contract> contract(const std::string& id) {
    for (const auto& c : contracts())
      if (c.contractId == id) return c;
    return std::nullopt;
  }

  AppHarness app;
  std::shared_ptr<DataRepository> data;
  std::string owner;
};

}  // namespace tenvora::test
