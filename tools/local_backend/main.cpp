#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "tools/local_backend/LocalBackend.h"

// tenvora-local-backend [--port N] [--data DIR] [--trust-proxy ADDRESS]... [--seed-demo [--large-portfolio]]
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  tenvora::local::LocalBackendOptions options;
  bool seedDemo = false;
  bool largePortfolio = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--port" && i + 1 < argc) {
      const long port = std::strtol(argv[++i], nullptr, 10);
      if (port < 0 || port > 65535) {
        std::fprintf(stderr, "invalid port: %s\n", argv[i]);
        return 2;
      }
      options.port = static_cast<quint16>(port);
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
  tenvora::local::LocalBackend backend(options);
  if (!backend.start()) {
    std::fprintf(stderr, "cannot listen on 127.0.0.1:%u\n", static_cast<unsigned>(options.port));
    return 1;
  }
  std::printf("listening on %s\n", backend.url().c_str());
  std::printf("anon key: %s\n", backend.anonKey().c_str());
  if (seedDemo) {
    // With --data the password is made once and kept there owner-only; without, a new one each start.
    try {
      const auto demo = backend.seedDemo();
      if (largePortfolio) backend.seedLargePortfolio(demo.userId);
      std::printf("demo email: %s\n", demo.email.c_str());
      std::printf("demo password: %s\n", demo.password.c_str());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 1;
    }
  }
  std::fflush(stdout);
  return app.exec();
}
