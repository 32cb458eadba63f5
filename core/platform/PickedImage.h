#pragma once
#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

namespace tenvora {

// The largest picture a user may pick (a tenant's picture or identity document, a property's picture): it is
// compressed before it is stored and uploaded, and this bounds what is read to get there.
inline constexpr qint64 kMaxPickedImageBytes = 25 * 1024 * 1024;

// Why a picked file is not taken.
enum class PickRefusal { notAnImage, tooLarge };

struct PickedImage {
  QByteArray bytes;  // empty when refused
  std::optional<PickRefusal> refusal;
};

// Answered at once, before a byte is read: a picked file that is no regular file once links are resolved (a
// pipe, a device, a folder, a dangling link), an empty one or one larger than maxBytes; none when it may be read.
std::optional<PickRefusal> refusePickedFile(const QString& path, qint64 maxBytes = kMaxPickedImageBytes);

// The picked file's bytes when it is a picture: refused at once as above, else opened, read and decoded on a
// worker thread, so the window answers meanwhile. Resumes on the calling thread.
QCoro::Task<PickedImage> readPickedImage(QString path, qint64 maxBytes = kMaxPickedImageBytes);

}  // namespace tenvora
