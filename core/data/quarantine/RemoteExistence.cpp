/*
 * Answers which ids still exist on the backend with one read that fetches only the key column.
 * Rows whose key is missing or not a string are skipped. The returned lambda shares ownership of
 * the client.
 */
#include "core/data/quarantine/RemoteExistence.h"

namespace tenvora {

RemoteExistenceCheck existenceCheckOver(std::shared_ptr<BackendClient> mainClient) {
  return [client = std::move(mainClient)](std::string table, std::string keyColumn, std::vector<std::string> ids)
             -> QCoro::Task<Result<std::set<std::string>>> {
    auto rows = co_await client->rest().select(RestQuery(table).select(keyColumn).in(keyColumn, ids));
    if (!rows) co_return rows.error().toFailure();
    std::set<std::string> found;
    for (const auto& row : rows.value()) {
      auto it = row.find(keyColumn);
      if (it != row.end() && it->is_string()) found.insert(it->get<std::string>());
    }
    co_return found;
  };
}

}  // namespace tenvora
