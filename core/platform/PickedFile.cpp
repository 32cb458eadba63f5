#include "core/platform/PickedFile.h"

#include <QCoroFuture>
#include <QFile>
#include <QImage>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tenvora {
namespace {

// What the file's status says of it: only a regular file, neither empty nor over the bound, may be read.
std::optional<PickRefusal> refuseByStatus(const struct stat& st, qint64 maxBytes) {
  if (!S_ISREG(st.st_mode) || st.st_size <= 0) return PickRefusal::notAccepted;
  if (st.st_size > maxBytes) return PickRefusal::tooLarge;
  return std::nullopt;
}

PickedFile refused(PickRefusal why) { return {{}, why}; }

// Runs on a worker. The file is checked again on the descriptor it is read from: it may have been swapped for a
// pipe since the first check, and a pipe opened without O_NONBLOCK would hold the worker until someone writes.
PickedFile readInWorker(const QString& path, qint64 maxBytes, const std::function<bool(const QByteArray&)>& accepts) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return refused(PickRefusal::notAccepted);
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    ::close(fd);
    return refused(PickRefusal::notAccepted);
  }
  if (auto why = refuseByStatus(st, maxBytes)) {
    ::close(fd);
    return refused(*why);
  }
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return refused(PickRefusal::notAccepted);
  }
  QByteArray bytes = file.read(maxBytes + 1);  // it may have grown since
  if (bytes.size() > maxBytes) return refused(PickRefusal::tooLarge);
  if (bytes.isEmpty() || !accepts(bytes)) return refused(PickRefusal::notAccepted);
  return {std::move(bytes), std::nullopt};
}

}  // namespace

std::optional<PickRefusal> refusePickedFile(const QString& path, qint64 maxBytes) {
  struct stat st {};
  // stat follows links: a dangling one fails here.
  if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return PickRefusal::notAccepted;
  return refuseByStatus(st, maxBytes);
}

QCoro::Task<PickedFile> readPickedFile(QString path, qint64 maxBytes, std::function<bool(const QByteArray&)> accepts) {
  if (auto why = refusePickedFile(path, maxBytes)) co_return refused(*why);
  QFuture<PickedFile> work = QtConcurrent::run(
      [path, maxBytes, accepts = std::move(accepts)] { return readInWorker(path, maxBytes, accepts); });
  co_return co_await work;
}

QCoro::Task<PickedFile> readPickedImage(QString path, qint64 maxBytes) {
  auto read = readPickedFile(std::move(path), maxBytes,
                             [](const QByteArray& bytes) { return !QImage::fromData(bytes).isNull(); });
  co_return co_await std::move(read);
}

}  // namespace tenvora
