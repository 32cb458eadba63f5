#pragma once
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace tenvora::test {

// A fresh product folder for one test: TENVORA_HOME points at a temp dir while it lives.
class TempHome {
 public:
  TempHome() : previous_(qgetenv("TENVORA_HOME")) { qputenv("TENVORA_HOME", dir_.path().toUtf8()); }
  ~TempHome() {
    if (previous_.isEmpty()) qunsetenv("TENVORA_HOME");
    else qputenv("TENVORA_HOME", previous_);
  }
  QString path() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
  QByteArray previous_;
};

}  // namespace tenvora::test
