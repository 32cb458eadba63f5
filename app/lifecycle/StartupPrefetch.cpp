#include "app/lifecycle/StartupPrefetch.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QThreadPool>
#include <QtGlobal>

#include <chrono>
#include <memory>

#include "core/ui/theme/Fonts.h"

#ifdef Q_OS_LINUX
#include <dlfcn.h>
#endif

namespace tenvora {
namespace {

void prefetchLibraries() {
#ifdef Q_OS_LINUX
  // The font library is already mapped (the toolkit links it); its configuration is parsed on first use.
  using FcInit = int (*)();
  if (auto init = reinterpret_cast<FcInit>(dlsym(RTLD_DEFAULT, "FcInit"))) init();
  // Kept loaded: the keychain opens it by the same name and then finds it in place.
  dlopen("libsecret-1.so.0", RTLD_LAZY | RTLD_LOCAL);
#endif
}

void prefetchFonts() {
  loadAppFonts();
  // Both kept database-wide: the families every lookup searches, and the fallback families of
  // the application's font for both of its scripts, Latin and Ethiopic (the sign-in page's language
  // switch is labelled in Amharic); the engines themselves stay with the thread that made them.
  QFontDatabase::families();
  QFontMetrics(appFont(14)).horizontalAdvance(QStringLiteral("Tenvora 2026 አማ"));
}

// The raster painter splits every large fill and image draw over the global thread pool; the pool
// makes its threads when the first frame is painted, and the main thread waits for them there.
// Each task holds its thread until all have started (so that the pool makes every one of them), or
// for a moment at most when other work holds some of the threads.
void prefetchPaintThreads() {
  QThreadPool* pool = QThreadPool::globalInstance();
  const int count = pool->maxThreadCount();
  if (count <= 1) return;
  struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0;
  };
  const auto gate = std::make_shared<Gate>();
  constexpr auto kAtMost = std::chrono::milliseconds(100);
  for (int i = 0; i < count; ++i) {
    pool->start([gate, count, kAtMost] {
      std::unique_lock lock(gate->mutex);
      ++gate->started;
      gate->changed.notify_all();
      gate->changed.wait_for(lock, kAtMost, [&] { return gate->started >= count; });
    });
  }
}

}  // namespace

StartupPrefetch::StartupPrefetch() : thread_([this] { run(); }) {}

StartupPrefetch::~StartupPrefetch() { join(); }

void StartupPrefetch::applicationReady() { release(true); }

void StartupPrefetch::release(bool loadFonts) {
  {
    const std::lock_guard lock(mutex_);
    if (decided_) return;
    decided_ = true;
    loadFonts_ = loadFonts;
  }
  released_.notify_one();
}

void StartupPrefetch::run() {
  prefetchLibraries();
  std::unique_lock lock(mutex_);
  released_.wait(lock, [this] { return decided_; });
  const bool loadFonts = loadFonts_;
  lock.unlock();
  if (!loadFonts) return;
  prefetchPaintThreads();
  prefetchFonts();
}

void StartupPrefetch::join() {
  release(false);
  if (thread_.joinable()) thread_.join();
}

}  // namespace tenvora
