#include "core/platform/PickedImage.h"

#include <QCoroFuture>
#include <QFile>
#include <QImage>
#include <QtConcurrent/QtConcurrentRun>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tenvora {
namespace {

// What the file's status says of it: only a regular file, neither empty nor over the bound, may be read.
std::optional<PickRefusal> refuseByStatus(const struct stat& st, qint64 maxBytes) {
  if (!S_ISREG(st.st_mode) || st.st_size <= 0) return PickRefusal::notAnImage;
  if (st.st_size > maxBytes) return PickRefusal::tooLarge;
  return std::nullopt;
}

PickedImage refused(PickRefusal why) { return {{}, why}; }

// Runs on a worker. The file is checked again on the descriptor it is read from: it may have been swapped for a
// pipe since the first check, and a pipe opened without O_NONBLOCK would hold the worker until someone writes.
PickedImage readInWorker(const QString& path, qint64 maxBytes) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return refused(PickRefusal::notAnImage);
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    ::close(fd);
    return refused(PickRefusal::notAnImage);
  }
  if (auto why = refuseByStatus(st, maxBytes)) {
    ::close(fd);
    return refused(*why);
  }
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return refused(PickRefusal::notAnImage);
  }
  QByteArray bytes = file.read(maxBytes + 1);  // it may have grown since
  if (bytes.size() > maxBytes) return refused(PickRefusal::tooLarge);
  if (bytes.isEmpty() || QImage::fromData(bytes).isNull()) return refused(PickRefusal::notAnImage);
  return {std::move(bytes), std::nullopt};
}

}  // namespace

std::optional<PickRefusal> refusePickedFile(const QString& path, qint64 maxBytes) {
  struct stat st {};
  // stat follows links: a dangling one fails here.
  if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return PickRefusal::notAnImage;
  return refuseByStatus(st, maxBytes);
}

QCoro::Task<PickedImage> readPickedImage(QString path, qint64 maxBytes) {
  if (auto why = refusePickedFile(path, maxBytes)) co_return refused(*why);
  QFuture<PickedImage> work = QtConcurrent::run([path, maxBytes] { return readInWorker(path, maxBytes); });
  co_return co_await work;
}

}  // namespace tenvora
