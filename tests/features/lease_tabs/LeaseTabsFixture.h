#pragma once
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/registry/ServiceRegistry.h"
#include "core/data/repository/DataRepository.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/images/ImagePaths.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/routes/ModalRoute.h"
#include "features/lease/presentation/LeaseBloc.h"
#include "features/lease/presentation/LedgerBloc.h"
#include "features/lease/presentation/tenant/ImageFilePicker.h"
#include "tests/support/AppHarness.h"
#include "tests/support/EventLoop.h"
#include "tests/support/StandInRepository.h"

namespace tenvora::test {

// Hands the tab the files a test chose; none is a dismissed dialog.
class ScriptedImagePicker final : public ImageFilePicker {
 public:
  std::optional<QString> pickImage(QWidget*) override {
    ++asked;
    return next;
  }
  // Stays in force until the test changes it, so two clicks in a row pick the same file.
  std::optional<QString> next;
  int asked = 0;
};

inline void click(QWidget* w) {
  // A null widget ends only this helper; the calling test goes on with its failure recorded.
  ASSERT_NE(w, nullptr);
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// The landlord's stand-in application with records written straight into the local store.
class LeaseTabsApp : public ::testing::Test {
 protected:
  void startApp(std::function<void(PageRegistry&)> pages = {}, std::function<void(ServiceRegistry&)> beforeStart = {}) {
    // toursShown is the reverse of freshTours, read once here, so a test sets freshTours before
    // calling startApp.
    app = std::make_unique<AppHarness>(
        AppHarness::Options{.pages = std::move(pages), .links = nullptr, .beforeStart = std::move(beforeStart),
                            .toursShown = !freshTours});
    ASSERT_TRUE(app->start());
    app->passSplash();
    ASSERT_TRUE(app->signInAsLandlord());
    // The sign-in's own redirect must be done before a test pushes its page over the home shell.
    ASSERT_TRUE(app->waitFor([&] { return app->path() == "/home"; }, 15000));
    ASSERT_TRUE(app->settle());
    data = app->registry().get<DataRepository>();
    owner = app->landlord().userId;
  }
  void TearDown() override {
    // Messages and modal routes are closed while the application still exists, and the events this
    // causes are handled before app is reset.
    dismissActiveToast();
    while (ModalRoute::topmost()) closeTopRoute(ModalRoute::topmost());
    drainEvents();
    app.reset();
  }

  void storeProperty(const std::string& id, const std::string& name, PropertyType type = PropertyType::room) {
    Property p = sampleProperty(owner, id);
    p.propertyName = name;
    p.propertyType = type;
    ASSERT_TRUE(data->upsertLocalOnly(p).ok());
  }
  void storeTenant(Tenant t) {
    // Overrides whatever owner the record came with, so it belongs to the signed-in landlord.
    t.userId = owner;
    ASSERT_TRUE(data->upsertLocalOnly(t).ok());
  }
  Tenant tenantRecord(const std::string& id, const std::string& first, std::optional<std::string> unit = {}) {
    Tenant t = sampleTenant(owner, id, first);
    t.propertyId = std::move(unit);
    return t;
  }
  void storeContract(Contract c) {
    c.userId = owner;
    ASSERT_TRUE(data->upsertLocalOnly(c).ok());
  }
  std::optional<Tenant> storedTenant(const std::string& id) {
    auto rows = data->get<Tenant>({Condition::eq("tenantId", id)});
    // A failed read and a missing row both come back as nullopt.
    if (!rows.ok() || rows.value().empty()) return std::nullopt;
    return rows.value().front();
  }
  std::vector<Tenant> storedTenants() {
    auto rows = data->get<Tenant>();
    return rows.ok() ? rows.value() : std::vector<Tenant>{};
  }

  std::shared_ptr<LedgerBloc> ledger() { return app->registry().get<LedgerBloc>(); }
  bool ledgerLoadedFor(const std::string& unit) {
    // True only in the loaded state and only for this unit; loading, an error or another unit's
    // ledger all give false.
    const auto* loaded = std::get_if<LedgerLoaded>(&ledger()->state());
    return loaded && loaded->propertyId == unit;
  }
  QString toastTitle() const {
    ToastView* t = activeToast();
    return t ? t->title() : QString();
  }
  // A small real picture inside the product's Pictures tree, where stored pictures live.
  QString pictureFile(const QString& name, QColor color = Qt::darkCyan) {
    // The folder may not exist yet, and QImage::save does not create missing folders.
    QDir().mkpath(picturesFolder());
    const QString path = picturesFolder() + "/" + name;
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(color);
    image.save(path, "PNG");
    return path;
  }
  QString textFile(const QString& name) {
    const QString path = app->homePath() + "/" + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("not a picture");
    return path;
  }

  std::unique_ptr<AppHarness> app;
  bool freshTours = false;  // the guided tours run as on a fresh folder
  std::shared_ptr<DataRepository> data;
  std::string owner;
};

}  // namespace tenvora::test
