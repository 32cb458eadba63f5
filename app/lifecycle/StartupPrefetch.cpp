#include "app/lifecycle/StartupPrefetch.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QtGlobal>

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
  // the application's font (the engines themselves stay with the thread that made them).
  QFontDatabase::families();
  QFontMetrics(appFont(14)).horizontalAdvance(QStringLiteral("Tenvora 2026"));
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
  if (loadFonts) prefetchFonts();
}

void StartupPrefetch::join() {
  release(false);
  if (thread_.joinable()) thread_.join();
}

}  // namespace tenvora
