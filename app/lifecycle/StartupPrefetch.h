#pragma once
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tenvora {

// Loads, on a thread of its own while the main thread builds the application, what the first
// frame waits for later: the font configuration, the keychain's secret-service library (the
// stored session is read through it) and, once the application object exists, the painter's
// helper threads and the bundled fonts with the font database they join. Each is thread-safe to
// load and is only looked up again where it is used, so a failed load changes nothing. Joined when
// it goes out of scope.
class StartupPrefetch {
 public:
  StartupPrefetch();
  ~StartupPrefetch();
  StartupPrefetch(const StartupPrefetch&) = delete;
  StartupPrefetch& operator=(const StartupPrefetch&) = delete;
  // The application object exists: the fonts may be loaded. Without this call they are left to
  // their first use.
  void applicationReady();
  // Waits for the loads to end.
  void join();

 private:
  void run();
  void release(bool loadFonts);

  std::mutex mutex_;
  std::condition_variable released_;
  bool decided_ = false;
  bool loadFonts_ = false;
  std::thread thread_;
};

}  // namespace tenvora
