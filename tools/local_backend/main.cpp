#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QString>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tools/local_backend/LocalBackend.h"

namespace {

// The port a stand-in takes when none is given, so the application's built-in address finds it.
constexpr quint16 kDefaultPort = 54321;

int signalPipe[2] = {-1, -1};

void onStopSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// SIGTERM, SIGINT and SIGHUP end the event loop, so the stand-in leaves as it does on its own.
void quitOnStopSignals(QCoreApplication& app) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

// "connection" in the data folder names this process, its address and key, for a later scripts/run to join it:
// owner-only, written whole under another name first, removed when the stand-in stops.
class ConnectionFile {
 public:
  ConnectionFile(const QString& dataDir, const std::string& url, const std::string& anonKey)
      : path_(QDir(dataDir).filePath(QStringLiteral("connection"))) {
    const QByteArray text = "pid=" + QByteArray::number(QCoreApplication::applicationPid()) + "\nurl=" +
                            QByteArray::fromStdString(url) + "\nanon_key=" + QByteArray::fromStdString(anonKey) + "\n";
    const QByteArray temporary = QFile::encodeName(path_ + QStringLiteral(".new"));
    ::unlink(temporary.constData());
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    const bool whole = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    if (::close(fd) == 0 && whole && ::rename(temporary.constData(), QFile::encodeName(path_).constData()) == 0) {
      written_ = text;
    } else {
      ::unlink(temporary.constData());
    }
  }
  ~ConnectionFile() {
    // Only the file this process wrote: a later stand-in of the folder may have replaced it.
    QFile file(path_);
    if (written_.isEmpty() || !file.open(QIODevice::ReadOnly)) return;
    if (file.read(written_.size() + 1) == written_) QFile::remove(path_);
  }
  bool written() const { return !written_.isEmpty(); }

 private:
  QString path_;
  QByteArray written_;
};

}  // namespace

// tenvora-local-backend [--port N] [--data DIR] [--trust-proxy ADDRESS]... [--seed-demo [--large-portfolio]]
// Without --port it listens on 54321, or on a free port when that one is taken.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  tenvora::local::LocalBackendOptions options;
  std::optional<quint16> port;
  bool seedDemo = false;
  bool largePortfolio = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--port" && i + 1 < argc) {
      const long value = std::strtol(argv[++i], nullptr, 10);
      if (value < 0 || value > 65535) {
        std::fprintf(stderr, "invalid port: %s\n", argv[i]);
        return 2;
      }
      port = static_cast<quint16>(value);
    } else if (arg == "--data" && i + 1 < argc) {
      options.dataDir = QString::fromLocal8Bit(argv[++i]);
    } else if (arg == "--trust-proxy" && i + 1 < argc) {
      // Only behind a proxy of one's own: its "X-Forwarded-For" then names the callers that limits count.
      options.limits.trustedProxies.emplace_back(argv[++i]);
    } else if (arg == "--seed-demo") {
      seedDemo = true;
    } else if (arg == "--large-portfolio") {
      largePortfolio = true;
    } else {
      std::fprintf(stderr,
                   "usage: tenvora-local-backend [--port N] [--data DIR] [--trust-proxy ADDRESS]... "
                   "[--seed-demo [--large-portfolio]]\n");
      return 2;
    }
  }
  options.port = port.value_or(kDefaultPort);
  auto backend = std::make_unique<tenvora::local::LocalBackend>(options);
  if (!backend->start() && !port) {
    std::printf("port %u is taken: listening on a free port\n", static_cast<unsigned>(kDefaultPort));
    backend.reset();  // the data folder's store is opened by one stand-in at a time
    options.port = 0;
    backend = std::make_unique<tenvora::local::LocalBackend>(options);
    backend->start();
  }
  if (!backend->isRunning()) {
    std::fprintf(stderr, "cannot listen on 127.0.0.1:%u\n", static_cast<unsigned>(options.port));
    return 1;
  }
  quitOnStopSignals(app);
  std::printf("listening on %s\n", backend->url().c_str());
  std::printf("anon key: %s\n", backend->anonKey().c_str());
  if (seedDemo) {
    // With --data the password is made once and kept there owner-only; without, a new one each start.
    try {
      const auto demo = backend->seedDemo();
      if (largePortfolio) backend->seedLargePortfolio(demo.userId);
      std::printf("demo email: %s\n", demo.email.c_str());
      std::printf("demo password: %s\n", demo.password.c_str());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 1;
    }
  }
  std::optional<ConnectionFile> connection;
  if (!options.dataDir.isEmpty()) {
    connection.emplace(options.dataDir, backend->url(), backend->anonKey());
    if (!connection->written())
      std::fprintf(stderr, "the connection file could not be written: no run can join this one\n");
  }
  std::fflush(stdout);
  return app.exec();
}
