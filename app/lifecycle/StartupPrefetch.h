#pragma once
#include <thread>

namespace tenvora {

// Loads, on a thread of its own while the main thread builds the application, what the first
// frame waits for later: the font configuration (the theme's fonts need it) and the keychain's
// secret-service library (the stored session is read through it). Both are thread-safe to load
// and are only looked up again where they are used, so a failed load changes nothing. Joined
// when it goes out of scope.
class StartupPrefetch {
 public:
  StartupPrefetch();
  ~StartupPrefetch();
  StartupPrefetch(const StartupPrefetch&) = delete;
  StartupPrefetch& operator=(const StartupPrefetch&) = delete;
  // Waits for the loads to end.
  void join();

 private:
  std::thread thread_;
};

}  // namespace tenvora
