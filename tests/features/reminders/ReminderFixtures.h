/*
 * Runs the real notification service and reminder builder against a fake clock and a notifier that
 * records its calls. A test sets the time, runs a ledger, then reads what was shown, closed, left
 * pending or logged.
 */
#pragma once
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "features/reminders/notifications/NotificationService.h"
#include "features/reminders/notifications/RentReminders.h"
#include "tests/support/FakeClock.h"

namespace tenvora::test {

class FakeNotifier final : public Notifier {
 public:
  struct Shown {
    std::int32_t id;
    QString title;
    QString body;
    std::optional<QString> payload;
  };
  // Set to false to act as a desktop without a notification service: show then records nothing and
  // reports failure.
  bool answers = true;
  std::vector<Shown> shown;
  std::vector<std::int32_t> closed;
  bool show(std::int32_t id, const QString& title, const QString& body, const std::optional<QString>& payload) override {
    if (!answers) return false;
    shown.push_back({id, title, body, payload});
    return true;
  }
  void close(std::int32_t id) override { closed.push_back(id); }
};

struct Reminders {
  std::shared_ptr<FakeClock> clock;
  std::shared_ptr<FakeNotifier> notifier = std::make_shared<FakeNotifier>();
  QStringList lines;
  std::shared_ptr<NotificationService> service;
  // The log callback holds this object's address, so a Reminders must stay where it was built.
  explicit Reminders(DateTime now) : clock(std::make_shared<FakeClock>(now)) {
    service = std::make_shared<NotificationService>(notifier, clock, [this](const QString& l) { lines << l; });
    EXPECT_TRUE(service->initialize());
  }
  int run(const LedgerData& ledger, bool immediate) {
    return buildRentReminders(ledger, immediate, *service, *clock, [this](const QString& l) { lines << l; });
  }
};

}  // namespace tenvora::test
