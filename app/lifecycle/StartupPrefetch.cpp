#include "app/lifecycle/StartupPrefetch.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <dlfcn.h>
#endif

namespace tenvora {
namespace {

void prefetch() {
#ifdef Q_OS_LINUX
  // The font library is already mapped (the toolkit links it); its configuration is parsed on first use.
  using FcInit = int (*)();
  if (auto init = reinterpret_cast<FcInit>(dlsym(RTLD_DEFAULT, "FcInit"))) init();
  // Kept loaded: the keychain opens it by the same name and then finds it in place.
  dlopen("libsecret-1.so.0", RTLD_LAZY | RTLD_LOCAL);
#endif
}

}  // namespace

StartupPrefetch::StartupPrefetch() : thread_(prefetch) {}

StartupPrefetch::~StartupPrefetch() { join(); }

void StartupPrefetch::join() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace tenvora
