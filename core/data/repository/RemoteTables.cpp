#include "core/data/repository/RemoteTables.h"

#include "core/data/queue/BackendTables.h"

namespace tenvora {

std::optional<std::string> remoteTableFor(std::string_view modelType) {
  const auto* t = backendTableByModel(modelType);
  if (!t) return std::nullopt;
  return std::string(t->table);
}

bool isRemoteFileRef(std::string_view text) { return text.starts_with("http"); }

}  // namespace tenvora
