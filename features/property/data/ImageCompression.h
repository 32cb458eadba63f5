#pragma once
#include <QCoroTask>

#include <functional>
#include <string>

#include "core/foundation/Result.h"

namespace tenvora {

inline constexpr std::size_t kCompressedImageTarget = 100 * 1024;

// The bytes to store for a picked picture: under 100 KB unchanged, a larger image re-encoded once as a JPEG sized
// toward 100 KB. Bytes that are no image fail.
Result<std::string> compressImageBytes(const std::string& bytes, const std::string& fileName);

// How the property repository turns picked bytes into stored bytes.
using PictureCompressor = std::function<QCoro::Task<Result<std::string>>(std::string bytes, std::string fileName)>;
// compressImageBytes on a worker thread, which gets its inputs with the call.
PictureCompressor defaultImageCompressor();

}  // namespace tenvora
