/*
 * Collects a selection over several requests in one coroutine, which keeps the rows read and the
 * last key between them. Each round copies the caller's query, adds the order, limit, count and
 * starting point, and compares the rows received with the count to finish, go on or fail. A
 * failure in a later round gives up the rows already gathered and answers only the error.
 */
#include "core/backend/rest/KeysetRead.h"

#include <cstdint>
#include <optional>

namespace tenvora {
namespace {

BackendError incomplete(const std::string& table, const std::string& why) {
  return BackendError::decode("The read of " + table + " is incomplete: " + why, 200);
}

// A key as the filter names it; none for a row without one.
std::optional<std::string> keyText(const Json& row, const std::string& key) {
  if (!row.is_object()) return std::nullopt;
  const auto it = row.find(key);
  if (it == row.end()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return it->dump();
  return std::nullopt;
}

}  // namespace

KeysetReadHooks& keysetReadHooks() {
  static KeysetReadHooks hooks;
  return hooks;
}

QCoro::Task<BackendResult<std::vector<Json>>> readEveryRow(RestClient& rest, RestQuery query, std::string key,
                                                           int pageSize) {
  // Taken once before the first request, so a read cannot change its way of paging halfway.
  const bool byOffset = keysetReadHooks().pageByOffset;
  if (pageSize < 1) pageSize = 1;
  std::vector<Json> rows;
  std::optional<std::string> last;
  std::optional<std::int64_t> pageBound;
  for (std::int64_t pages = 1;; ++pages) {
    // A fresh copy each round: filters add up, so reusing one query would pile up a "gt" for every
    // page.
    RestQuery page = query;
    page.order(key).limit(pageSize).countRows();
    if (byOffset) page.offset(static_cast<int>(rows.size()));
    else if (last) page.gt(key, *last);
    auto answer = co_await rest.selectPage(std::move(page));
    if (!answer.ok()) co_return answer.error();
    auto& list = answer.value().rows;
    const auto total = answer.value().total;
    if (!total) co_return incomplete(query.table(), "the backend gave no count of its rows");
    // The key filter already leaves out the rows held, so its count is what remains; an offset
    // does not change the count, so they are subtracted.
    const auto toCome = byOffset ? *total - std::int64_t(rows.size()) : *total;
    for (auto& row : list) {
      auto k = keyText(row, key);
      if (!k) co_return incomplete(query.table(), "a row without its key " + key);
      last = std::move(k);
      rows.push_back(std::move(row));
    }
    // For 2500 rows in pages of 1000 the counts are 2500, 1500 and 500, and the third page ends
    // the read. An empty selection ends here too, as 0 >= 0.
    if (std::int64_t(list.size()) >= toCome) co_return rows;
    // Also keeps the division below from dividing by zero.
    if (list.empty()) co_return incomplete(query.table(), "the backend counted rows it did not send");
    // Pages as the first one's count and size need, and one for rows added while the read runs.
    if (!pageBound) pageBound = (toCome + std::int64_t(list.size()) - 1) / std::int64_t(list.size()) + 1;
    // With 2500 rows and a first page of 1000 the bound is (2500 + 999) / 1000 + 1 = 4, so a
    // fourth page must complete the read. Without it, a count that never shrinks would keep the
    // loop going.
    if (pages >= *pageBound) co_return incomplete(query.table(), "more pages than the backend's count allows");
  }
}

}  // namespace tenvora
