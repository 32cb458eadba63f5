/*
 * Checks the figures shown for one contract in the ledger, first as plain text functions, then in
 * the widget that combines them. The widget's collected amount arrives from an asynchronous
 * formatter and shows a placeholder until then, while the other texts are there at once. The
 * language is global state, so each test that switches it must switch back to English, or the
 * English texts expected elsewhere would no longer match.
 */
#include <QCoroTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/l10n/Translate.h"
#include "features/payments/presentation/ledger/LedgerContractStats.h"
#include "tests/features/lease_tabs/RenderSupport.h"
#include "tests/support/DisplayFormatter.h"

using namespace tenvora;

namespace {

TEST(LedgerContractStats, TextsOfCountsDurationsAndLevels) {
  EXPECT_EQ(contractPaymentCountText(1), "1 Payment");
  EXPECT_EQ(contractPaymentCountText(3), "3 Payments");
  EXPECT_EQ(contractPaymentCountText(0), "0 Payments");
  EXPECT_EQ(paidDurationText(3, 12), "3/12 Months");
  // A contract length of 0 means there is no total to show, so the slash and the second figure are
  // left out.
  EXPECT_EQ(paidDurationText(3, 0), "3 Months");
  EXPECT_EQ(paidDurationText(0, 6), "0/6 Months");
  // The level is matched without regard to case. An unknown or empty type falls back to the
  // general word.
  const std::pair<const char*, const char*> levels[] = {
      {"site", "Site"}, {"building", "Building"}, {"floor", "Floor"}, {"room", "Room"},
      {"ROOM", "Room"}, {"unit", "Property"},     {"", "Property"},
  };
  for (const auto& [type, name] : levels) EXPECT_EQ(propertyLevelName(type), name) << type;

  test::runTask(LocaleController::instance().switchLocale(AppLocale::am));
  EXPECT_EQ(contractPaymentCountText(3), "3 " + translate("payments"));
  EXPECT_EQ(propertyLevelName("floor"), translate("floor"));
  // Guards the comparison above: if the translation were the same as the English word, a name that
  // ignored the language would pass too.
  EXPECT_NE(translate("floor"), "Floor");
  test::runTask(LocaleController::instance().switchLocale(AppLocale::en));
}

TEST(LedgerContractStats, ShowsItsFiguresAndTheCollectedAmountOnceFormatted) {
  QTimer gate;  // runs out only when the test restarts it at 0
  gate.setSingleShot(true);
  // The hour keeps the timer running but far from firing, so the formatter is still suspended when
  // the placeholder is checked.
  gate.start(std::chrono::hours(1));
  // The amount is a by-value parameter and lives in the coroutine's frame, so it is still there
  // after the wait. The timer is captured by reference and is declared before the widget, so it
  // outlives it.
  const AmountFormatter later = [&gate](double amount, bool) -> QCoro::Task<QString> {
    co_await &gate;
    co_return QStringLiteral("$ ") + QString::number(amount);
  };
  LedgerContractStats stats({.tenantName = "Sara <b>Bekele</b>",
                             .propertyName = "Room 1",
                             .propertyType = "room",
                             .collected = 1500,
                             .monthsPaid = 3,
                             .contractMonths = 12,
                             .paymentCount = 1,
                             .formatAmount = later});
  EXPECT_EQ(stats.countText(), "1 Payment");
  EXPECT_EQ(stats.propertyCaption(), "Property: Room");
  EXPECT_EQ(stats.durationText(), "3/12 Months");
  EXPECT_EQ(stats.collectedText(), "...");
  // Restarting at 0 lets the timer fire in the drain that follows, which resumes the formatter and
  // replaces the dots.
  gate.start(0);
  test::drainEvents();
  EXPECT_EQ(stats.collectedText(), "$ 1500");

  test::runTask(LocaleController::instance().switchLocale(AppLocale::am));
  test::drainEvents();
  EXPECT_EQ(stats.propertyCaption(), translate("property") + ": " + translate("room"));
  // Only the word is translated; the figures 3/12 stay as they were.
  EXPECT_EQ(stats.durationText(), "3/12 " + translate("months"));
  EXPECT_EQ(stats.collectedText(), "$ 1500") << "a language change keeps the formatted amount";
  test::runTask(LocaleController::instance().switchLocale(AppLocale::en));
}

TEST(LedgerContractStats, Renders) {
  test::forEachLook([](const QString& suffix) {
    LedgerContractStats stats({.tenantName = "Sara Bekele",
                               .propertyName = "Room 101",
                               .propertyType = "room",
                               .collected = 45000,
                               .monthsPaid = 3,
                               .contractMonths = 12,
                               .paymentCount = 3,
                               .formatAmount = test::displayFormatter()});
    // Without this drain the picture could show the placeholder instead of the formatted amount.
    test::drainEvents();
    test::renderAtWidth(&stats, "ledger-contract-stats" + suffix, 480);
  });
}

}  // namespace
