#include <QApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <unistd.h>

namespace {

// GLib's shared workers (its D-Bus client starts them for the keyring) stay for the life of the process by design.
bool isGlibWorker(const std::string& name) { return name == "gmain" || name == "gdbus" || name.rfind("pool", 0) == 0; }

// The names of this process's threads besides the calling one and GLib's workers. Plain C++: it runs after the
// toolkit's statics went.
std::vector<std::string> otherThreads() {
  std::vector<std::string> names;
  const std::string self = std::to_string(gettid());
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return names;
  while (const dirent* entry = readdir(tasks)) {
    const std::string id = entry->d_name;
    if (id == "." || id == ".." || id == self) continue;
    std::string name;
    std::getline(std::ifstream("/proc/self/task/" + id + "/comm"), name);
    if (!isGlibWorker(name)) names.push_back(name.empty() ? id : name);
  }
  closedir(tasks);
  return names;
}

// A thread still running at exit outlives the process's end and runs through the leak check that follows.
// Threads already finished may take a moment to leave.
void checkNoThreadIsLeft() {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  std::vector<std::string> left = otherThreads();
  while (!left.empty() && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    left = otherThreads();
  }
  if (left.empty()) return;
  std::string list;
  for (const std::string& name : left) list += (list.empty() ? "" : ", ") + name;
  std::fprintf(stderr, "threads still running at exit: %s\n", list.c_str());
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace

// One Qt application object for every test, on the offscreen platform.
int main(int argc, char** argv) {
  // Registered before the application and the singletons exist, so it runs after they (and the threads the
  // toolkit ends with its own statics) are gone.
  std::atexit(checkNoThreadIsLeft);
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
