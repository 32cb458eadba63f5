// Process start to the first painted frame of the "/login" route (cold start, nobody signed in, the
// splash's hold set to zero, the stand-in started here), against a bare process that shows one
// QWidget, in the same run. The last line is the ratio of the medians.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "tools/local_backend/LocalBackendHarness.h"

namespace {

constexpr int kRounds = 7;
constexpr int kLimitMs = 60000;

// The bare process: one widget, gone after its first paint.
class ExitOnPaint : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint && !done_) {
      done_ = true;
      QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    }
    return false;
  }

 private:
  bool done_ = false;
};

int bareWindow(int argc, char** argv) {
  QApplication app(argc, argv);
  ExitOnPaint stop;
  QWidget window;
  window.installEventFilter(&stop);
  window.resize(1100, 760);
  window.show();
  return app.exec();
}

// Runs a process to its end while this process keeps serving the stand-in; milliseconds, -1 on failure.
double timed(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
  QProcess process;
  process.setProcessEnvironment(env);
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.setStandardOutputFile(QProcess::nullDevice());
  QEventLoop loop;
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
  QTimer::singleShot(kLimitMs, &loop, &QEventLoop::quit);
  QElapsedTimer clock;
  clock.start();
  process.start(program, args);
  loop.exec();
  const double ms = double(clock.nsecsElapsed()) / 1e6;
  if (process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished();
    return -1;
  }
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 ? ms : -1;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && QString(argv[1]) == "--bare-window") return bareWindow(argc, argv);
  QCoreApplication app(argc, argv);
  tenvora::local::LocalBackendHarness standIn;
  const auto config = standIn.config();

  QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
  base.insert("QT_QPA_PLATFORM", base.value("QT_QPA_PLATFORM", "offscreen"));
  std::vector<double> bare, startup;
  for (int round = 0; round < kRounds; ++round) {
    const double b = timed(QCoreApplication::applicationFilePath(), {"--bare-window"}, base);
    QTemporaryDir home;
    QProcessEnvironment env = base;
    env.insert("TENVORA_HOME", home.path());
    env.insert("TENVORA_BACKEND_URL", QString::fromStdString(config.url));
    env.insert("TENVORA_BACKEND_ANON_KEY", QString::fromStdString(config.anonKey));
    env.insert("TENVORA_BENCH_SPLASH_HOLD_MS", "0");
    env.insert("TENVORA_BENCH_EXIT_ON_PAINT", "/login");
    const double s = timed(TENVORA_APP_PATH, {}, env);
    if (b < 0 || s < 0) {
      std::fprintf(stderr, "round %d failed (bare %.1f ms, startup %.1f ms)\n", round, b, s);
      return 1;
    }
    std::printf("round %d: bare window %.1f ms, start-up to /login %.1f ms\n", round, b, s);
    bare.push_back(b);
    startup.push_back(s);
  }
  const double mb = median(bare), ms = median(startup);
  std::printf("median bare window %.1f ms, median start-up %.1f ms\n", mb, ms);
  std::printf("ratio_startup_vs_bare_window=%.2f\n", ms / mb);
  return 0;
}
