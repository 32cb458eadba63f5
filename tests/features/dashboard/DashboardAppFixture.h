/*
 * Starts a whole signed-in application for each dashboard test and offers short ways to reach its
 * page, its services and a store filled with rent data. SetUp goes through clock, start, splash
 * and sign-in in that order, and the page exists only after the last step. seed() writes rows to
 * the local store and then asks the page to load, so a test has to wait before it reads figures.
 * The picker launcher and the calendar mode are shared by the whole process, so TearDown resets
 * both.
 */
#pragma once
#include <gtest/gtest.h>

#include "app/providers/AppProviders.h"
#include "app/registry/ServiceRegistry.h"
#include "core/calendar/CalendarMode.h"
#include "core/data/repository/DataRepository.h"
#include "core/ui/pickers/DatePickerLauncher.h"
#include "features/finance/presentation/dashboard/DashboardPage.h"
#include "tests/support/AppHarness.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeClock.h"

namespace tenvora::test {

// Hands back one date and remembers what it was asked.
class RecordingLauncher final : public DatePickerLauncher {
 public:
  // Read at each pick, so a test can change it in between. Empty stands for a cancelled pick.
  std::optional<DateTime> answer;
  std::vector<SingleDatePickerRequest> asked;
  // Notes the request first and then answers without suspending, so no dialog opens and nothing
  // has to be closed.
  QCoro::Task<std::optional<DateTime>> pickDate(QWidget*, SingleDatePickerRequest request) override {
    asked.push_back(request);
    co_return answer;
  }
  QCoro::Task<std::optional<DateRange>> pickRange(QWidget*, DateRangePickerRequest) override { co_return std::nullopt; }
};

// The application signed in as the landlord on 15 January 2026, its dashboard on tab 0.
class DashboardApp : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock is set before the start, so that code reading the date while starting already sees
    // January 2026.
    app_.clock().set(DateTime::local(2026, 1, 15, 10, 0));
    ASSERT_TRUE(app_.start());
    app_.passSplash();
    ASSERT_TRUE(app_.signInAsLandlord());
    ASSERT_TRUE(app_.waitFor([&] { return page() != nullptr; }));
  }
  // Runs after a failed assertion too, so a test that stops in Ethiopian mode doesn't pass the
  // mode on to the next one.
  void TearDown() override {
    setEthiopianCalendarEnabled(false);
    setDatePickerLauncher(nullptr);
  }

  // Looks the page up on each call and gives null until it exists, which SetUp relies on while
  // waiting.
  DashboardPage* page() const { return app_.find<DashboardPage>(); }
  template <class T>
  std::shared_ptr<T> get() {
    return app_.registry().get<T>();
  }
  // The value of a read that must succeed.
  template <class T>
  static T await(QCoro::Task<Result<T>> task) {
    auto r = runTask(std::move(task));
    EXPECT_TRUE(r.ok()) << r.failure().message;
    // A failed read is recorded above, and the test goes on with an empty value, so T needs a
    // default constructor.
    return r.ok() ? std::move(r).value() : T{};
  }
  bool waitOverview() {
    return app_.waitFor([&] { return page() && page()->shown() == DashboardPage::Shown::overview; });
  }

  // Five rooms, each with a tenant and an open lease begun five months ago and never paid: five overdue
  // cycles; one unresolved expense of January.
  void seed() {
    // The rows are tied together by id: a room names its site, a contract its tenant and room, and
    // an agreement its contract. A wrong id would leave a room without its lease or rent.
    auto data = app_.registry().get<DataRepository>();
    const std::string owner = app_.landlord().userId;
    Property site;
    site.propertyId = "site-1";
    site.userId = owner;
    site.propertyName = "Sunrise";
    site.propertyType = PropertyType::site;
    ASSERT_TRUE(data->upsertLocalOnly(site).ok());
    for (int i = 0; i < 5; ++i) {
      const std::string n = std::to_string(i);
      Property room;
      room.propertyId = "room-" + n;
      room.parentId = "site-1";
      room.userId = owner;
      room.propertyName = "10" + n;
      room.propertyType = PropertyType::room;
      ASSERT_TRUE(data->upsertLocalOnly(room).ok());
      Tenant t;
      t.tenantId = "tenant-" + n;
      t.userId = owner;
      t.tenantFirstName = "T" + n;
      t.propertyId = room.propertyId;
      ASSERT_TRUE(data->upsertLocalOnly(t).ok());
      Contract c;
      c.contractId = "contract-" + n;
      c.userId = owner;
      c.tenantId = t.tenantId;
      c.propertyId = room.propertyId;
      c.propertyType = PropertyType::room;
      c.contractStartDate = DateTime::local(2025, 8, 10);
      c.contractEndDate = DateTime::local(2026, 8, 10);
      ASSERT_TRUE(data->upsertLocalOnly(c).ok());
      Agreement a;
      a.agreementId = "agreement-" + n;
      a.contractId = c.contractId;
      a.userId = owner;
      a.propertyId = room.propertyId;
      a.paymentCycle = 1;
      a.rentPrice = 1000;
      ASSERT_TRUE(data->upsertLocalOnly(a).ok());
    }
    PropertyLog log;
    log.logId = "log-1";
    log.propertyId = "room-0";
    log.userId = owner;
    log.logType = "expense";
    log.title = "Pipe";
    log.amount = 300;
    // The log gets no resolved date, which makes it count as unresolved.
    log.createdAt = DateTime::local(2026, 1, 5);
    ASSERT_TRUE(data->upsertLocalOnly(log).ok());
    // The rows went straight into the store, so the page is told to load them. This call doesn't
    // wait for the figures.
    page()->loadDashboardData();
  }

  AppHarness app_;
};

}  // namespace tenvora::test
