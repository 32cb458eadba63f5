// The real screens in the application (offscreen), each action timed to a settled screen, with the longest
// stretch in which the event loop answered nothing (a 4 ms watchdog timer's largest gap between ticks) and the
// resident memory, against a bare SELECT of the portfolio's 20,000 nodes in the same run. Two worlds: the large
// demo portfolio (20,000 nodes, 5,000 leases, 50,000 payments, 50,000 expenses) received as a new device does,
// and one unit with 600 and 6,000 payments on its contract and 600 and 6,000 expenses.
//
// Each world runs in a child process of this program (`bench_screens portfolio`, `bench_screens unit ledger
// 600`, ...), so an action that runs away in time (its own cap, or its world's) or in memory (3 GB) is stopped
// without losing the other worlds; its figures so far are given as lower bounds (`settle_x=>96.0`), `>cap`
// where not even that is known. The last line is key=value.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/providers/AppProviders.h"
#include "app/registry/ServiceRegistry.h"
#include "bench/BareSelect.h"
#include "core/data/schema/LocalDatabase.h"
#include "core/foundation/Json.h"
#include "core/ui/cards/InfoChip.h"
#include "core/ui/expansion/AppExpansionTile.h"
#include "core/ui/navigation/NavigationService.h"
#include "core/ui/navigation/RouteArgs.h"
#include "features/auth/presentation/AuthBloc.h"
#include "features/auth/presentation/AuthEvent.h"
#include "features/details/presentation/details/DetailsLowerTabs.h"
#include "features/details/presentation/details/PropertyDetailsPage.h"
#include "features/details/presentation/details/PropertySummaryView.h"
#include "features/details/presentation/logs/PropertyLogSection.h"
#include "features/details/presentation/tabview/PropertyTabView.h"
#include "features/lease/presentation/LeaseBloc.h"
#include "features/property/presentation/PropertyLogBloc.h"
#include "features/property/presentation/PropertyLogState.h"
#include "features/property/presentation/catalogue/BreadcrumbHolder.h"
#include "features/property/presentation/catalogue/CatalogueFilterHolder.h"
#include "features/property/presentation/catalogue/LevelPager.h"
#include "features/property/presentation/catalogue/PropertyCataloguePage.h"
#include "features/property/presentation/catalogue/PropertyListView.h"
#include "features/reminders/presentation/page/HistoryLoader.h"
#include "features/reminders/presentation/page/HistoryViews.h"
#include "features/reminders/presentation/page/ReminderPage.h"
#include "tests/support/AppHarness.h"
#include "tests/support/FakeClock.h"
#include "tools/local_backend/LocalBackendHarness.h"

using namespace tenvora;
using namespace std::chrono_literals;

namespace {

// ---------------------------------------------------------------------------------------------------------
// Measuring, inside a world.

double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double residentMb() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double statusMb(int pid, const char* field) {
  std::ifstream status(pid ? "/proc/" + std::to_string(pid) + "/status" : std::string("/proc/self/status"));
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return double(std::atol(line.c_str() + std::strlen(field))) / 1024.0;
  return 0;
}

// The largest gap between two ticks of a 4 ms timer: how long the event loop answered nothing.
class Watchdog {
 public:
  Watchdog() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(4);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const double now = double(clock_.nsecsElapsed()) / 1e6;
      longest_ = std::max(longest_, now - last_);
      last_ = now;
    });
    clock_.start();
    timer_.start();
  }
  void reset() {
    last_ = double(clock_.nsecsElapsed()) / 1e6;
    longest_ = 0;
  }
  double longestMs() const { return longest_; }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  double last_ = 0, longest_ = 0;
};

// The highest resident size since the last reset, sampled off the UI thread (a frozen loop samples too).
class MemorySampler {
 public:
  MemorySampler() : thread_([this] {
      while (!stop_) {
        const double mb = residentMb();
        double seen = peak_.load();
        while (mb > seen && !peak_.compare_exchange_weak(seen, mb)) {
        }
        std::this_thread::sleep_for(10ms);
      }
    }) {}
  ~MemorySampler() {
    stop_ = true;
    thread_.join();
  }
  void reset() { peak_ = residentMb(); }
  double peakMb() const { return std::max(peak_.load(), residentMb()); }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<double> peak_{0};
  std::thread thread_;
};

// Delivers events, without spinning, until `done` holds; false after `limitMs`.
bool waitUntil(const std::function<bool()>& done, int limitMs, int pollMs = 10) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > limitMs) return false;
    QEventLoop loop;
    QTimer::singleShot(pollMs, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

// Delivers events until the main thread has spent under 5 % of 300 ms at work; the wall time, from `since`,
// of the last busy slice.
double settleFrom(const QElapsedTimer& since, int limitMs) {
  double last = double(since.nsecsElapsed()) / 1e6, lastCpu = threadCpuMs();
  double windowStart = last, windowCpu = lastCpu;
  for (;;) {
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
    const double wall = double(since.nsecsElapsed()) / 1e6, cpu = threadCpuMs();
    if (cpu - lastCpu > 2) {
      last = wall;
      lastCpu = cpu;
    }
    if (wall > limitMs) return last;
    if (wall - windowStart >= 300) {
      if (cpu - windowCpu < 15) return last;
      windowStart = wall;
      windowCpu = cpu;
    }
  }
}

double settleNow(int limitMs) {
  QElapsedTimer since;
  since.start();
  return settleFrom(since, limitMs);
}

long countRows(const std::string& table) {
  sqlite3* db = nullptr;
  long n = -1;
  if (sqlite3_open_v2(localDatabasePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, ("SELECT COUNT(*) FROM " + table).c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return n;
}

double bareNodesMs() {
  std::vector<double> runs;
  for (int i = 0; i < 5; ++i) {
    QElapsedTimer clock;
    clock.start();
    bench::bareSelect(localDatabasePath(), {"Property"});
    runs.push_back(double(clock.nsecsElapsed()) / 1e6);
  }
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2];
}

// One timed action: `act` starts it, `shown` says the screen shows its outcome; then the screen settles.
// Prints "figure <name> <settled ms> <longest stall ms> <peak MB>", or "figure <name> cap" when the outcome
// did not show within the limit. `peakAboveStart`: the peak is counted above the resident size at the start.
struct World {
  Watchdog watchdog;
  MemorySampler memory;

  bool action(const char* name, const std::function<void()>& act, const std::function<bool()>& shown,
              int limitMs, bool peakAboveStart = false) {
    std::printf("at %s\n", name);
    std::fflush(stdout);
    const double startMb = residentMb();
    memory.reset();
    watchdog.reset();
    QElapsedTimer clock;
    clock.start();
    act();
    const bool shownInTime = waitUntil(shown, limitMs);
    // At the cap the figures so far are printed as lower bounds.
    const double settled = shownInTime ? settleFrom(clock, limitMs) : double(clock.elapsed());
    const double peak = memory.peakMb() - (peakAboveStart ? startMb : 0);
    std::printf("figure %s %.1f %.1f %.1f %d\n", name, settled, watchdog.longestMs(), peak, shownInTime ? 0 : 1);
    std::fflush(stdout);
    return shownInTime;
  }
};

PropertyCataloguePage* catalogue(test::AppHarness& app) { return app.find<PropertyCataloguePage>(); }

ReminderPage* remindersPage() {
  return static_cast<ReminderPage*>(const_cast<void*>(NavigationService::instance().reminderPageOwner()));
}

std::optional<PropertyModel> listed(PropertyCataloguePage* page, int level, const std::string& name) {
  auto* list = page ? page->levelPage(level) : nullptr;
  if (list)
    for (const auto& n : list->nodes())
      if (n.propertyName == name) return n;
  return std::nullopt;
}

bool catalogueQuiet(test::AppHarness& app, int level, std::size_t nodes) {
  auto* page = catalogue(app);
  auto* list = page ? page->levelPage(level) : nullptr;
  // The level the pager shows: what the user sees, whichever way the page got there.
  return list && page->hasLoaded() && !page->isRefreshing() && !page->awaitingRemote() && !page->isNavigating() &&
         page->pager()->page() == level && list->nodes().size() == nodes;
}

PropertyDetailsPage* detailsPage(test::AppHarness& app) {
  auto* view = app.page<PropertyTabView>();
  return view ? dynamic_cast<PropertyDetailsPage*>(view->pageAt(0)) : nullptr;
}

bool detailsLoaded(test::AppHarness& app) {
  auto* page = detailsPage(app);
  return page && page->form().currentProperty.has_value() && !page->form().isLoading;
}

bool signIn(test::AppHarness& app) {
  if (!app.start()) return false;
  app.passSplash();
  return app.signInAsLandlord() && app.waitFor([&] { return app.path() == "/home"; }, 60000);
}

// ---------------------------------------------------------------------------------------------------------
// The large portfolio.

bool recordFromReminders(test::AppHarness& app) {
  ReminderPage* page = remindersPage();
  if (!page || page->shownEntries().empty()) return false;
  const DueEntry entry = page->shownEntries().front();
  PaymentModel payment;
  payment.actualPayedDate = app.clock().now();
  payment.paidAmount = entry.amount;
  payment.paidForCycle = entry.agreement.paymentCycle;
  app.providers().get<LeaseBloc>()->add(
      RecordPaymentEvent{entry.contract, entry.agreement, payment, entry.contract.contractId.value_or("")});
  return true;
}

bool remindersReady() { return remindersPage() && remindersPage()->hasLedger() && !remindersPage()->shownEntries().empty(); }

int runPortfolio() {
  test::AppHarness app(test::AppHarness::Options{.windowSize = {1280, 860}});
  // Mid-June 2025: some leases owe June's rent, the rest are paid ahead or overdue.
  app.clock().set(DateTime::local(2025, 6, 15, 9, 0));
  app.backend().backend().seedLargePortfolio(app.landlord().userId);
  // The portfolio's shape: 10 sites of 20 buildings of 10 floors, 9 rooms or more on a floor.
  const std::size_t nSites = 10, nBuildings = 20, nFloors = 10, nRooms = 9;
  const int nPayments = 50000, nLogs = 50000;
  if (!signIn(app)) {
    std::fprintf(stderr, "sign-in failed\n");
    return 1;
  }
  app.settle(60000);
  World w;
  auto& nav = NavigationService::instance();

  // The catalogue's first showing on a new device receives the portfolio from the backend.
  w.action(
      "first_visit", [&] { nav.switchTab(app.currentPage(), NavigationService::kCatalogueTab); },
      [&] { return countRows("Payment") >= nPayments && countRows("PropertyLog") >= nLogs && catalogueQuiet(app, 0, nSites); },
      240000);
  std::printf("bare %.2f\n", bareNodesMs());
  std::fflush(stdout);

  auto open = [&](const char* name, int level, const std::string& node, std::size_t children) {
    return w.action(
        name, [&] { catalogue(app)->levelPage(level)->open(node); },
        [&] { return catalogueQuiet(app, level + 1, children); }, 60000);
  };
  open("open_site", 0, "Site 1", nBuildings);
  open("open_building", 1, "Building 1", nFloors);
  open("open_floor", 2, "Floor 1", nRooms);

  // A room's details, then its site's chip back to the catalogue.
  if (auto room = listed(catalogue(app), 3, "Room 11")) {
    catalogue(app)->openPropertyTab(*room, 0, true);
    waitUntil([&] { return detailsLoaded(app); }, 60000);
    settleNow(60000);
    w.action(
        "site_chip",
        [&] {
          for (auto* chip : detailsPage(app)->summary()->chipRow()->findChildren<InfoChip*>())
            if (chip->text() == "Site 1") {
              QTest::mouseClick(chip, Qt::LeftButton);
              break;
            }
        },
        [&] { return app.path() == "/home" && catalogueQuiet(app, 1, nBuildings); }, 60000);
  } else {
    std::printf("figure site_chip cap\n");
  }

  // A building's details page and back.
  if (auto building = listed(catalogue(app), 1, "Building 1")) {
    catalogue(app)->openPropertyTab(*building, 0, true);
    waitUntil([&] { return detailsLoaded(app); }, 60000);
    settleNow(60000);
    w.action(
        "back_building", [&] { app.pop(); }, [&] { return app.path() == "/home" && catalogueQuiet(app, 1, nBuildings); },
        60000);
  } else {
    std::printf("figure back_building cap\n");
  }

  w.action(
      "reminders", [&] { nav.switchTab(app.currentPage(), NavigationService::kRemindersTab); }, remindersReady,
      60000);
  {
    std::vector<DueEntry> before = remindersPage() ? remindersPage()->shownEntries() : std::vector<DueEntry>{};
    w.action(
        "record_payment", [&] { recordFromReminders(app); },
        [&] { return remindersPage() && remindersPage()->shownEntries() != before; }, 60000);
  }

  // Signed out and in again: the device holds the portfolio already.
  app.authBloc()->add(LogoutRequested{});
  waitUntil([&] { return app.path() == "/login"; }, 60000);
  settleNow(30000);
  w.action(
      "sign_in_again",
      [&] {
        app.signInAsLandlord();
        nav.switchTab(app.currentPage(), NavigationService::kCatalogueTab);
      },
      [&] { return app.path() == "/home" && catalogueQuiet(app, 0, nSites); }, 120000);

  auto search = [&](const char* name, const QString& text) {
    w.action(
        name, [&] { catalogue(app)->searchController().setText(text); },
        [&] { return !catalogue(app)->searchResults().empty(); }, 60000);
  };
  search("search_char", "1");
  search("search_tenant", "Tenant 4711");
  catalogue(app)->searchController().setText("");
  settleNow(60000);

  auto filters = app.registry().get<CatalogueFilterHolder>();
  w.action(
      "unresolved_expenses", [&] { (void)filters->toggleUnresolvedExpenseFilter(true); },
      [&] {
        auto* list = catalogue(app)->levelPage(0);
        return list && list->expenseQueryDone() && !list->expenseNodes().empty();
      },
      90000);
  (void)filters->toggleUnresolvedExpenseFilter(false);
  settleNow(60000);

  // The year 2024 in the reminders' yearly view, its collection summary opened.
  nav.switchTab(app.currentPage(), NavigationService::kRemindersTab);
  waitUntil(remindersReady, 60000);
  remindersPage()->changeViewType(ReminderViewType::yearly);
  remindersPage()->stepPeriod(-1);
  waitUntil([] { return remindersPage()->summaryCard() != nullptr; }, 60000);
  settleNow(60000);
  bool paused = false;
  w.action(
      "yearly_summary", [&] { if (auto* card = remindersPage()->summaryCard()) card->tile()->toggle(); },
      [&] {
        ReminderPage* page = remindersPage();
        if (!page) return false;
        // The loader's pause is read from the clock, from the moment the load starts.
        if (!paused && page->yearlyLoader().loading()) {
          app.clock().advance(kHistoryPause + 50ms);
          paused = true;
        }
        return paused && !page->yearlyLoader().loading() && !page->yearlyRows().empty() && page->summaryCard() &&
               page->summaryCard()->groupCount() > 0;
      },
      90000);

  std::printf("whole_peak %.1f\n", statusMb(0, "VmHWM:"));
  return 0;
}

// ---------------------------------------------------------------------------------------------------------
// One long-kept unit: `count` payments on its contract (ledger) or `count` expenses (details).

void seedUnit(local::LocalBackend& backend, const std::string& userId, bool payments, int count) {
  const std::string now = DateTime::utc(2025, 6, 1).toIso8601();
  auto row = [&](std::initializer_list<std::pair<const char*, Json>> cells) {
    Json r = Json::object();
    for (const auto& [k, v] : cells) r[k] = v;
    r["user_id"] = userId;
    r["updated_at"] = now;
    return r;
  };
  auto node = [&](const char* id, const char* type, const char* name, Json parent) {
    backend.adminInsert("properties", row({{"property_id", id}, {"parent_id", parent}, {"property_name", name},
                                           {"property_type", type}, {"created_by", userId}}));
  };
  node("site-1", "site", "Site 1", nullptr);
  node("building-1", "building", "Building 1", "site-1");
  node("floor-1", "floor", "Floor 1", "building-1");
  node("room-1", "room", "Room 11", "floor-1");
  auto day = [](int plusDays) { return DateTime::utc(2010, 1, 1).addDays(plusDays).toIso8601(); };
  if (payments) {
    backend.adminInsert("tenants", row({{"tenant_id", "tenant-1"}, {"tenant_first_name", "Tenant"},
                                        {"tenant_last_name", "One"}, {"property_id", "room-1"},
                                        {"created_by", userId}}));
    backend.adminInsert("lease_contracts",
                        row({{"contract_id", "contract-1"}, {"tenant_id", "tenant-1"}, {"property_id", "room-1"},
                             {"property_type", "room"}, {"contract_start_date", day(0)},
                             {"duration_preferred", false}, {"contract_end_date", DateTime::utc(2030, 1, 1).toIso8601()},
                             {"created_by", userId}}));
    backend.adminInsert("lease_agreements", row({{"agreement_id", "agreement-1"}, {"contract_id", "contract-1"},
                                                 {"payment_cycle", 1}, {"rent_price", 1000},
                                                 {"property_id", "room-1"}, {"created_by", userId}}));
    for (int p = 0; p < count; ++p)
      backend.adminInsert("lease_payments",
                          row({{"payment_id", "payment-" + std::to_string(p)}, {"agreement_id", "agreement-1"},
                               {"actual_payed_date", day(p * 5475 / count)}, {"paid_amount", 1000},
                               {"paid_for_cycle", 1}, {"property_id", "room-1"}, {"created_by", userId}}));
  } else {
    for (int i = 0; i < count; ++i)
      backend.adminInsert("property_logs",
                          row({{"log_id", "expense-" + std::to_string(i)}, {"property_id", "room-1"},
                               {"log_type", "expense"}, {"title", "Expense " + std::to_string(i + 1)},
                               {"amount", 10.0 + i % 90}, {"created_at", day(i * 5475 / count)},
                               {"resolved_at", i % 3 ? Json(day(i * 5475 / count + 5)) : Json(nullptr)}}));
  }
}

int runUnit(bool ledger, int count) {
  test::AppHarness app(test::AppHarness::Options{.windowSize = {1280, 860}});
  app.clock().set(DateTime::local(2025, 6, 15, 9, 0));
  seedUnit(app.backend().backend(), app.landlord().userId, ledger, count);
  if (!signIn(app)) {
    std::fprintf(stderr, "sign-in failed\n");
    return 1;
  }
  app.settle(60000);
  // The catalogue's first showing receives the unit; the screen it leaves is the "empty" one measured against.
  NavigationService::instance().switchTab(app.currentPage(), NavigationService::kCatalogueTab);
  if (!waitUntil([&] { return countRows(ledger ? "Payment" : "PropertyLog") >= count && catalogueQuiet(app, 0, 1); },
                 120000, 100)) {
    std::fprintf(stderr, "the unit did not arrive\n");
    return 1;
  }
  settleNow(60000);
  World w;
  const std::string name = std::string(ledger ? "ledger_" : "details_") + std::to_string(count);
  w.action(
      name.c_str(),
      [&] {
        app.push("/tabview", ExtraMap{{"propertyId", std::string("room-1")},
                                      {"propertyType", PropertyType::room},
                                      {"initialTab", ledger ? 3 : 0}});
      },
      [&] {
        auto* view = app.page<PropertyTabView>();
        if (!view) return false;
        if (ledger) return view->pageAt(3) != nullptr;
        auto* page = detailsPage(app);
        if (!detailsLoaded(app) || !page->lowerTabs()) return false;
        auto* section = page->lowerTabs()->logSection(0);
        return section && std::holds_alternative<PropertyLogLoaded>(section->bloc()->state());
      },
      120000, true);
  return 0;
}

// ---------------------------------------------------------------------------------------------------------
// The parent: each world in a child, stopped at its cap; the figures gathered and printed.

struct Figure {
  bool capped = true;        // stopped at its cap: the figures known are lower bounds
  double settleMs = -1, stallMs = -1, peakMb = -1;  // -1: not known
};

struct Child {
  QStringList args;
  std::vector<std::string> actions;
  int limitMs;
};

constexpr double kChildMemoryCapMb = 3000;

void printFigure(const std::string& name, const Figure& f, bool aboveEmptyScreen) {
  const auto show = [](double v, const char* unit) {
    return v < 0 ? std::string("?") : std::to_string(int(v + 0.5)) + unit;
  };
  std::printf("%-20s %s settled %s, longest stall %s, peak %s%s\n", name.c_str(), f.capped ? "CAPPED" : "      ",
              show(f.settleMs, " ms").c_str(), show(f.stallMs, " ms").c_str(), show(f.peakMb, " MB").c_str(),
              aboveEmptyScreen ? " above the empty screen" : "");
  std::fflush(stdout);
}

// Runs one world, printing its figures as they come; a child over its time or memory cap is stopped, and the
// action it was in is counted at the cap.
void runChild(const Child& child, std::map<std::string, Figure>& figures, double& bareMs, double& wholePeak) {
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(QCoreApplication::applicationFilePath(), child.args);
  QElapsedTimer clock, actionClock;
  clock.start();
  actionClock.start();
  double childPeak = 0, actionPeak = 0;
  std::string why, current;
  QByteArray pending;
  const bool unit = child.args.front() == "unit";
  auto take = [&](const QByteArray& line) {
    const QList<QByteArray> f = line.trimmed().split(' ');
    if (f.size() == 6 && f[0] == "figure") {
      const Figure figure{f[5] == "1", f[2].toDouble(), f[3].toDouble(), f[4].toDouble()};
      figures[f[1].toStdString()] = figure;
      printFigure(f[1].toStdString(), figure, unit);
      current.clear();
    } else if (f.size() == 2 && f[0] == "at") {
      current = f[1].toStdString();
      actionClock.restart();
      actionPeak = 0;
    } else if (f.size() == 2 && f[0] == "bare") {
      bareMs = f[1].toDouble();
    } else if (f.size() == 2 && f[0] == "whole_peak") {
      wholePeak = f[1].toDouble();
    }
  };
  auto drain = [&] {
    pending += process.readAllStandardOutput();
    for (int end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
      take(pending.left(end));
      pending.remove(0, end + 1);
    }
  };
  while (!process.waitForFinished(100)) {
    drain();
    const double rss = statusMb(int(process.processId()), "VmRSS:");
    childPeak = std::max(childPeak, rss);
    actionPeak = std::max(actionPeak, rss);
    if (childPeak > kChildMemoryCapMb) why = "memory cap";
    else if (clock.elapsed() > child.limitMs) why = "time cap";
    if (!why.empty()) {
      process.kill();
      process.waitForFinished(10000);
      break;
    }
  }
  drain();
  if (!current.empty()) {
    const Figure stopped{true, double(actionClock.elapsed()), -1, actionPeak};
    figures[current] = stopped;
    printFigure(current, stopped, false);
  }
  if (!why.empty() || process.exitCode() != 0)
    std::printf("%s: stopped (%s) after %.0f s, %.0f MB resident at most\n", child.args.join(' ').toUtf8().constData(),
                why.empty() ? "failed" : why.c_str(), double(clock.elapsed()) / 1e3, childPeak);
  std::fflush(stdout);
}

// A figure as the summary gives it: ">x" for a lower bound, ">cap" when not even that is known.
std::string summaryValue(const Figure& f, double value, double divisor, const char* format = "%.1f") {
  if (value < 0 || divisor <= 0) return f.capped ? ">cap" : "?";
  char buf[32];
  std::snprintf(buf, sizeof buf, format, value / divisor);
  return (f.capped ? ">" : "") + std::string(buf);
}

int runAll() {
  const std::vector<std::string> portfolioActions = {
      "first_visit", "open_site",     "open_building", "open_floor",  "site_chip",           "back_building",
      "reminders",   "record_payment", "sign_in_again", "search_char", "search_tenant", "unresolved_expenses",
      "yearly_summary"};
  const std::vector<Child> children = {
      {{"portfolio"}, portfolioActions, 330000},
      {{"unit", "ledger", "600"}, {"ledger_600"}, 60000},
      {{"unit", "ledger", "6000"}, {"ledger_6000"}, 60000},
      {{"unit", "details", "600"}, {"details_600"}, 60000},
      {{"unit", "details", "6000"}, {"details_6000"}, 60000},
  };
  std::map<std::string, Figure> figures;
  double bare = 0, wholePeak = 0;
  for (const auto& child : children) runChild(child, figures, bare, wholePeak);
  std::printf("bare select of the portfolio's 20,000 nodes: %.2f ms\n", bare);

  std::string summary;
  auto add = [&](const std::string& key, const std::string& value) {
    summary += (summary.empty() ? "" : " ") + key + "=" + value;
  };
  for (const auto& child : children)
    for (const auto& a : child.actions) {
      const Figure f = figures.count(a) ? figures[a] : Figure{};
      add("settle_" + a, summaryValue(f, f.settleMs, bare));
      add("stall_" + a, summaryValue(f, f.stallMs, bare));
      add("peak_mb_" + a, summaryValue(f, f.peakMb, 1, "%.0f"));
    }
  for (const char* unit : {"ledger", "details"}) {
    const std::string small = std::string(unit) + "_600", large = std::string(unit) + "_6000";
    const Figure s = figures.count(small) ? figures[small] : Figure{}, l = figures.count(large) ? figures[large] : Figure{};
    // A stopped 6,000 has no figure to grow to, only its cap.
    add(std::string("growth_") + unit, s.capped || l.capped ? ">cap" : summaryValue(s, l.settleMs, s.settleMs));
  }
  add("peak_mb_portfolio", wholePeak > 0 ? std::to_string(int(wholePeak + 0.5)) : ">cap");
  std::printf("%s\n", summary.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    QCoreApplication parent(argc, argv);
    return runAll();
  }
  QApplication qtApp(argc, argv);
  if (args[0] == "portfolio") return runPortfolio();
  if (args[0] == "unit" && args.size() == 3) return runUnit(args[1] == "ledger", std::stoi(args[2]));
  std::fprintf(stderr, "usage: bench_screens [portfolio | unit ledger|details <count>]\n");
  return 2;
}
