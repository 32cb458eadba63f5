#pragma once
#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace tenvora {

// The largest picture a user may pick (a tenant's picture or identity document, a property's picture): it is
// compressed before it is stored and uploaded, and this bounds what is read to get there.
inline constexpr qint64 kMaxPickedImageBytes = 25 * 1024 * 1024;

// Why a picked file is not taken: not of a kind the picker takes, or too large.
enum class PickRefusal { notAccepted, tooLarge };

struct PickedFile {
  QByteArray bytes;  // empty when refused
  std::optional<PickRefusal> refusal;
};

// Answered at once, before a byte is read: a picked file that is no regular file once links are resolved (a
// pipe, a device, a folder, a dangling link), an empty one or one larger than maxBytes; none when it may be read.
std::optional<PickRefusal> refusePickedFile(const QString& path, qint64 maxBytes);

// The picked file's bytes when `accepts` takes them: refused at once as above, else opened, read and judged by
// `accepts` on a worker thread, so the window answers meanwhile. Resumes on the calling thread.
QCoro::Task<PickedFile> readPickedFile(QString path, qint64 maxBytes, std::function<bool(const QByteArray&)> accepts);
// The same for a picture: its bytes must decode as an image.
QCoro::Task<PickedFile> readPickedImage(QString path, qint64 maxBytes = kMaxPickedImageBytes);

}  // namespace tenvora
