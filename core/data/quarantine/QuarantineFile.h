#pragma once
#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/queue/QueueRow.h"
#include "core/foundation/Result.h"

namespace tenvora {

// A departing user's unsent queue: "<product folder>/quarantine/<user id>.json", a JSON array of HttpJobs rows.
// The file is read back as untrusted input.
namespace quarantine_file {

QString folder(const QString& productFolder);
// The file of a user; none unless the id is a UUID (the id becomes a file name).
std::optional<QString> pathFor(const QString& productFolder, std::string_view userId);

std::string encode(const std::vector<QueueRow>& rows);
// The rows of a file's text: an array of objects with the HttpJobs columns and values of the right kinds.
Result<std::vector<QueueRow>> decode(const std::string& text);

// Reads a file that must lie inside the quarantine folder.
Result<std::string> read(const QString& productFolder, const QString& path);
// Replaces the file atomically (temporary file, flushed, renamed over it).
VoidResult write(const QString& path, const std::string& text);

}  // namespace quarantine_file
}  // namespace tenvora
