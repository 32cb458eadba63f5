// A month with hundreds of collected payments: the summary card expanded, scrolled to its end.
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include "app/theme/AppTheme.h"
#include "core/data/repository/DataRepository.h"
#include "core/l10n/LocaleController.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/expansion/AppExpansionTile.h"
#include "features/reminders/presentation/page/ContractHistoryGroup.h"
#include "features/reminders/presentation/page/HistoryLoader.h"
#include "features/reminders/presentation/page/HistoryViews.h"
#include "features/reminders/presentation/page/ReminderHeader.h"
#include "tests/features/reminders_ui/ReminderAppFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RenderToPng.h"

using namespace tenvora;

namespace {

// 300 leases with 4 payments each add 1200 payments, far more than a view can show at once.
constexpr int kLeases = 300;
constexpr int kPaymentsEach = 4;

// Adds the many leases to the data of the base fixture, each with its own room, tenant, contract
// and agreement. Their ids share the lease number, so lease 299 is paid by "Payer299".
class LongHistory : public test::ReminderApp {
 protected:
  void SetUp() override {
    ReminderApp::SetUp();
    auto repo = app->registry().get<DataRepository>();
    // All records are written in one batch. The first write that fails returns its failure from
    // the lambda, and the assertion then stops the set-up.
    ASSERT_TRUE(repo->localOnlyBatch([&]() -> VoidResult {
      for (int i = 0; i < kLeases; ++i) {
        const std::string n = std::to_string(i);
        Property room;
        room.propertyId = "h" + n;
        room.parentId = "floor";
        room.userId = owner;
        room.propertyName = "H" + n;
        room.propertyType = PropertyType::room;
        Tenant t;
        t.tenantId = "t-h" + n;
        t.userId = owner;
        t.tenantFirstName = "Payer" + n;
        t.propertyId = room.propertyId;
        Contract c;
        c.contractId = "ch" + n;
        c.userId = owner;
        c.tenantId = t.tenantId;
        c.propertyId = room.propertyId;
        c.propertyType = PropertyType::room;
        c.contractStartDate = DateTime::local(2025, 12, 1);
        c.isDurationPreferred = false;
        c.contractEndDate = DateTime::local(2026, 12, 1);
        Agreement a;
        a.agreementId = "a-h" + n;
        a.contractId = c.contractId;
        a.paymentCycle = 1;
        a.rentPrice = 1000;
        a.userId = owner;
        a.propertyId = room.propertyId;
        if (auto r = repo->upsertLocalOnly(room); !r.ok()) return r.failure();
        if (auto r = repo->upsertLocalOnly(t); !r.ok()) return r.failure();
        if (auto r = repo->upsertLocalOnly(c); !r.ok()) return r.failure();
        if (auto r = repo->upsertLocalOnly(a); !r.ok()) return r.failure();
        for (int k = 0; k < kPaymentsEach; ++k) {
          Payment p;
          p.paymentId = "p-h" + n + "-" + std::to_string(k);
          p.agreementId = a.agreementId;
          // k runs from 0 to 3, so each lease is paid on 3, 4, 5 and 6 January 2026 and all its
          // payments belong to one month.
          p.actualPayedDate = DateTime::local(2026, 1, 3 + k);
          // The amount differs from lease to lease, from 100 for the first to 399 for the last.
          p.paidAmount = 100 + i;
          p.paidForCycle = 1;
          p.userId = owner;
          p.propertyId = room.propertyId;
          if (auto r = repo->upsertLocalOnly(p); !r.ok()) return r.failure();
        }
      }
      return VoidResult{};
    }).ok());
  }

  // Takes every label below root, shown or hidden. Each text is a separate entry, so contains() on
  // the list compares whole labels: "Payer29" does not match "Payer299".
  static QStringList textsOf(QWidget* root) {
    QStringList out;
    for (QLabel* label : root->findChildren<QLabel*>()) out << label->text();
    return out;
  }
};

TEST_F(LongHistory, TheExpandedMonthBuildsTheTilesInViewAndTheLastOneOnceScrolledThere) {
  ReminderPage* p = openRemindersTab();
  ASSERT_NE(p, nullptr);
  click(p->header()->chip(ReminderViewType::monthly));
  ASSERT_NE(p->summaryCard(), nullptr);
  // 1 + 300 * 4 = 1201: the payments written above and one from the base data. The count is read
  // before the card is opened, so it does not depend on the loader's rows.
  EXPECT_EQ(p->monthlyTotals().count, 1 + kLeases * kPaymentsEach);
  p->summaryCard()->tile()->toggle();
  // The rows come from the worker no sooner than the pause.
  test::drainEvents();
  // The pause is measured on the application's test clock, so it ends only when the clock is
  // moved. The worker takes real time, which is why the loader is then polled until there are 301
  // groups.
  app->clock().advance(kHistoryPause);
  ASSERT_TRUE(app->waitFor([&] {
    p->monthlyLoader().poll();
    return p->summaryCard() && p->summaryCard()->groupCount() == 1 + kLeases;
  }, 15000));
  auto* group = p->summaryCard()->findChild<ContractHistoryGroup*>();
  ASSERT_NE(group, nullptr);
  test::drainEvents();
  // Groups are counted per contract, but views exist only for part of them. The first view belongs
  // to the tenant of the base data, not to one of the added payers.
  const auto first = group->groupViews();
  ASSERT_FALSE(first.empty());
  EXPECT_LT(first.size(), 60u) << "the tiles near the view, not one per contract";
  EXPECT_TRUE(textsOf(first.front()).join(' ').contains("Abebe")) << textsOf(first.front()).join('|').toStdString();

  // The open card as the landlord sees it, in every look: a switch redraws the tiles in view.
  for (AppLocale locale : {AppLocale::en, AppLocale::am}) {
    // Two languages with two themes give four pictures. Events are drained and animations finished
    // before each one, so that it shows the settled page and not a step of the change.
    test::runTask(LocaleController::instance().switchLocale(locale));
    for (bool light : {true, false}) {
      applyTheme(*qApp, light);
      test::drainEvents();
      test::settleAnimations(p);
      test::drainEvents();
      test::renderToPng(p, QStringLiteral("reminders_history_long_%1_%2").arg(locale == AppLocale::en ? "en" : "am",
                                                                              light ? "light" : "dark"),
                        pageBackgroundColor(), 1.0);
    }
  }
  // Language and theme go back to English and light for the checks that follow. The group is
  // looked up again because the switches may have replaced the widget found earlier.
  test::runTask(LocaleController::instance().switchLocale(AppLocale::en));
  applyTheme(*qApp, true);
  group = p->summaryCard()->findChild<ContractHistoryGroup*>();
  ASSERT_NE(group, nullptr);

  QScrollBar* bar = p->scrollArea()->verticalScrollBar();
  bar->setValue(bar->maximum());
  const QString last = QStringLiteral("Payer%1").arg(kLeases - 1);
  // The last tile does not exist until the scroll has been handled, so the list of views is read
  // anew on each pass.
  ASSERT_TRUE(app->waitFor([&] {
    for (QWidget* tile : group->groupViews())
      if (textsOf(tile).contains(last)) return true;
    return false;
  }));
  for (QWidget* tile : group->groupViews()) {
    if (!textsOf(tile).contains(last)) continue;
    // Its four dated rows, numbered, each with its amount once the formatter answered.
    EXPECT_TRUE(textsOf(tile).contains("4"));
    // The height is compared with the one worked out for four rows, so the tile must take the
    // space planned for its payments.
    EXPECT_EQ(tile->height(), TenantContractTile::heightFor(kPaymentsEach));
  }
  // After the jump to the end the number of views is still small, so tiles do not pile up as the
  // user scrolls.
  EXPECT_LT(group->groupViews().size(), 60u);
}

}  // namespace
