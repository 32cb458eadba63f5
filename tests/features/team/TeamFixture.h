#pragma once
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "app/home/HomeShell.h"
#include "app/providers/AppProviders.h"
#include "app/registry/ServiceRegistry.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/messages/CraftedFlush.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/routes/ModalRoute.h"
#include "features/property/presentation/catalogue/CatalogueAppBarActions.h"
#include "features/property/presentation/catalogue/PropertyCataloguePage.h"
#include "tests/support/AppHarness.h"
#include "tools/local_backend/LocalBackendHarness.h"

namespace tenvora::test {

inline void press(CraftedButton* button) {
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

template <class T>
T* inTopRoute() {
  ModalRoute* route = ModalRoute::topmost();
  return route ? route->findChild<T*>() : nullptr;
}

// The application signed in as the stand-in's landlord, on the home shell.
class TeamApp : public ::testing::Test {
 protected:
  TeamApp() = default;
  explicit TeamApp(AppHarness::Options options) : app(std::move(options)) {}
  void SetUp() override {
    ASSERT_TRUE(app.start());
    app.passSplash();
    ASSERT_TRUE(app.signInAsLandlord());
    ASSERT_TRUE(app.settle());
  }
  void TearDown() override {
    dismissActiveToast();
    CraftedFlush::dismiss();
  }
  // The catalogue tab with its first load done: on a device without the landlord's properties that load
  // receives from the backend, so a test's fault meant for the team page is set after it.
  void showCatalogue() {
    auto* shell = app.page<HomeShell>();
    ASSERT_NE(shell, nullptr);
    shell->selectPage(1);
    ASSERT_TRUE(app.waitFor([&] {
      auto* page = app.find<PropertyCataloguePage>();
      return page && page->hasLoaded() && !page->isRefreshing();
    }, 15000));
  }
  // The way a landlord gets there: the catalogue's action menu.
  void openTeamPageFromCatalogue() {
    auto* shell = app.page<HomeShell>();
    ASSERT_NE(shell, nullptr);
    shell->selectPage(1);
    // The actions take no press while the catalogue is busy (its first load and the reloads after it).
    ASSERT_TRUE(app.waitFor([&] {
      auto* actions = app.find<CatalogueAppBarActions>();
      return actions && actions->trigger("Team Management");
    }, 15000));
    ASSERT_TRUE(app.settle());
    ASSERT_EQ(app.path(), "/team-management");
  }

  AppHarness app;
};

}  // namespace tenvora::test
