/*
 * Answers from the backend rows held by entity id which file URL or file references an entity has
 * there, with an empty result for an id that was not loaded.
 */
#include "core/data/sync/RemoteFileState.h"

#include "core/data/queue/QueueUrls.h"

namespace tenvora {

std::string RemoteFileState::remoteUrl(const std::string& id, const std::string& column) const {
  auto it = rows_.find(id);
  if (it == rows_.end()) return {};
  auto value = it->second.find(column);
  if (value == it->second.end() || !value->is_string()) return {};
  const auto& text = value->get_ref<const std::string&>();
  // Searching back from position 0 makes rfind a prefix test, so a local path gives an empty
  // string.
  return text.rfind("http", 0) == 0 ? text : std::string();
}

std::vector<std::string> RemoteFileState::refs(const std::string& table, const std::string& id) const {
  auto it = rows_.find(id);
  if (it == rows_.end()) return {};
  return remoteFileRefsOfRow(table, it->second);
}

}  // namespace tenvora
