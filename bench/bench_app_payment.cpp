// One payment recorded in the running application at the large portfolio (20,000 nodes, 5,000 leases,
// 50,000 payments, received from the stand-in as a new device does), on the reminders page with the
// catalogue and dashboard built behind it: the time until the page shows the payment, and the main thread's
// busy time until everything the write set off has settled, each against a bare SELECT of the six tables
// the figures come from, in the same run. The last line is key=value.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "app/providers/AppProviders.h"
#include "bench/BareSelect.h"
#include "app/registry/ServiceRegistry.h"
#include "core/data/repository/DataRepository.h"
#include "core/data/schema/LocalDatabase.h"
#include "core/ui/navigation/NavigationService.h"
#include "features/lease/presentation/LeaseBloc.h"
#include "features/reminders/presentation/page/ReminderPage.h"
#include "tests/support/AppHarness.h"
#include "tests/support/FakeClock.h"
#include "tools/local_backend/LocalBackendHarness.h"

using namespace tenvora;

namespace {

constexpr int kRounds = 5;

double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double monotonicSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

ReminderPage* remindersPage() {
  return static_cast<ReminderPage*>(const_cast<void*>(NavigationService::instance().reminderPageOwner()));
}

// Delivers events until the main thread has spent under 5 % of 300 ms at work; the wall time of the last
// busy slice and the main thread's processor time up to it, from `since` and `cpuSince`.
struct Settled {
  double wallMs = 0;
  double cpuMs = 0;
};
Settled settle(const QElapsedTimer& since, double cpuSince) {
  Settled last{double(since.nsecsElapsed()) / 1e6, threadCpuMs() - cpuSince};
  double windowStart = double(since.nsecsElapsed()) / 1e6, windowCpu = threadCpuMs();
  for (;;) {
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
    const double wall = double(since.nsecsElapsed()) / 1e6, cpu = threadCpuMs();
    if (wall - windowStart >= 300) {
      if (cpu - windowCpu < 15) return last;
      windowStart = wall;
      windowCpu = cpu;
    }
    if (cpu - (last.cpuMs + cpuSince) > 2) last = {wall, cpu - cpuSince};
  }
}

// The bare operation, on the application's own database.
double bareSelectMs(const QString& databasePath) {
  QElapsedTimer clock;
  clock.start();
  bench::bareSelect(databasePath.toStdString());
  return double(clock.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication qtApp(argc, argv);
  test::AppHarness app(test::AppHarness::Options{.windowSize = {1280, 860}});
  // Mid-June 2025: the leases that started in August 2024 owe June's rent, the rest are paid ahead or overdue.
  app.clock().set(DateTime::local(2025, 6, 15, 9, 0));
  app.backend().backend().seedLargePortfolio(app.landlord().userId);
  if (!app.start()) return 1;
  app.passSplash();
  if (!app.signInAsLandlord() || !app.waitFor([&] { return app.path() == "/home"; }, 60000)) {
    std::fprintf(stderr, "sign-in failed\n");
    return 1;
  }
  // The catalogue's first showing on a new device receives the portfolio from the backend.
  app.settle(60000);
  NavigationService::instance().switchTab(app.currentPage(), NavigationService::kCatalogueTab);
  auto data = app.registry().get<DataRepository>();
  const bool received = app.waitFor(
      [&] {
        auto payments = data->get<Payment>();
        return payments.ok() && payments.value().size() >= 50000;
      },
      600000);
  if (!received) {
    std::fprintf(stderr, "the portfolio did not arrive\n");
    return 1;
  }
  NavigationService::instance().switchTab(app.currentPage(), NavigationService::kRemindersTab);
  if (!app.waitFor([] { return remindersPage() && remindersPage()->hasLedger() && !remindersPage()->shownEntries().empty(); },
                   120000)) {
    std::fprintf(stderr, "the reminders page did not fill (%s, %d shown)\n",
                 remindersPage() && remindersPage()->hasLedger() ? "ledger" : "no ledger",
                 remindersPage() ? int(remindersPage()->shownEntries().size()) : -1);
    return 1;
  }
  QElapsedTimer warm;
  warm.start();
  settle(warm, threadCpuMs());

  auto leases = app.providers().get<LeaseBloc>();
  const QString database = QString::fromStdString(localDatabasePath());
  std::vector<double> shown, busy, bare;
  for (int round = 0; round < kRounds; ++round) {
    ReminderPage* page = remindersPage();
    const std::vector<DueEntry> before = page->shownEntries();
    const DueEntry entry = before.front();
    PaymentModel payment;
    payment.actualPayedDate = app.clock().now();
    payment.paidAmount = entry.amount;
    payment.paidForCycle = entry.agreement.paymentCycle;
    const double windowStart = monotonicSeconds();
    QElapsedTimer clock;
    clock.start();
    const double cpu0 = threadCpuMs();
    leases->add(RecordPaymentEvent{entry.contract, entry.agreement, payment, entry.contract.contractId.value_or("")});
    if (!app.waitFor([&] { return remindersPage()->shownEntries() != before; }, 120000)) {
      std::fprintf(stderr, "round %d: the payment never showed\n", round);
      return 1;
    }
    const double shownMs = double(clock.nsecsElapsed()) / 1e6;
    const Settled done = settle(clock, cpu0);
    // For a profiler's time filter (perf record -k mono).
    if (qEnvironmentVariableIsSet("TENVORA_BENCH_WINDOWS"))
      std::fprintf(stderr, "window %.6f,%.6f\n", windowStart, windowStart + done.wallMs / 1e3);
    const double bareMs = bareSelectMs(database);
    std::printf("round %d: shown after %.1f ms, main thread busy %.1f ms (settled after %.1f ms), bare select %.1f ms\n",
                round, shownMs, done.cpuMs, done.wallMs, bareMs);
    shown.push_back(shownMs);
    busy.push_back(done.cpuMs);
    bare.push_back(bareMs);
  }
  const double ms = median(shown), mb = median(busy), sel = median(bare);
  std::printf("median shown %.1f ms, busy %.1f ms, bare select %.1f ms\n", ms, mb, sel);
  std::printf("ratio_shown_vs_select=%.2f ratio_busy_vs_select=%.2f\n", ms / sel, mb / sel);
  return 0;
}
