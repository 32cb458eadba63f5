#include "core/data/repository/RefreshWindow.h"

#include <stdexcept>

#include "core/data/repository/DataRepository.h"
#include "core/foundation/AppLog.h"

namespace tenvora {

RefreshWindowHooks& refreshWindowHooks() {
  static RefreshWindowHooks hooks;
  return hooks;
}

RefreshWindow::RefreshWindow(DataRepository& data) : data_(data), account_(data.currentUserId()) {
  // The journal first: a request recorded while the queue is being read is in one or the other.
  try {
    if (!data_.initialized()) throw std::runtime_error("the local store is not open");
    journal_ = data_.queue().openJournal();
  } catch (const std::exception& e) {
    lose(e);
    return;
  }
  noteQueued();
}

void RefreshWindow::noteQueued() {
  try {
    for (const auto& row : data_.queue().queueRows()) journal_->note(recordsOfQueuedRequest(row.url, row.body));
  } catch (const std::exception& e) {
    lose(e);
  }
}

void RefreshWindow::lose(const std::exception& e) {
  known_ = false;
  appLog(std::string("⚠️ Pending requests unknown: the refresh keeps every local row: ") + e.what(),
         LogLevel::warning);
}

bool RefreshWindow::touched(const std::string& table, const std::optional<std::string>& id) const {
  if (refreshWindowHooks().protectNothing) return false;
  if (!known_ || !id) return true;
  return journal_->holds(table, *id);
}

bool RefreshWindow::spared(const std::string& table, const std::optional<std::string>& id) const {
  if (refreshWindowHooks().protectNothing) return false;
  if (!known_ || !id) return true;
  return journal_->needs(table, *id);
}

bool RefreshWindow::sparesNone(const std::string& table) const {
  if (refreshWindowHooks().protectNothing) return true;
  return known_ && !journal_->namesAny(table);
}

bool RefreshWindow::spared(const StoredRecord& record) const {
  const auto key = backendRecordKey(record);
  return !key || spared(key.value().first, key.value().second);
}

bool RefreshWindow::accountHolds() {
  if (data_.currentUserId() == account_) return true;
  known_ = false;
  appLog("⚠️ The account changed during the refresh: nothing fetched is written", LogLevel::warning);
  return false;
}

Result<bool> RefreshWindow::settle(const std::function<VoidResult()>& writes, const std::function<void()>& afterCommit) {
  bool ran = false;
  auto written = data_.localOnlyBatch([&]() -> VoidResult {
    if (!refreshWindowHooks().protectNothing) {
      if (!known_ || !accountHolds()) return {};
      noteQueued();
      if (!known_) return {};
    }
    ran = true;
    return writes();
  });
  if (!written) return written.failure();
  if (ran && afterCommit) afterCommit();
  return ran;
}

QCoro::Task<Result<bool>> RefreshWindow::settleOnWorker(const std::function<VoidResult()>& writes,
                                                        const std::function<void()>& afterCommit) {
  const bool protect = !refreshWindowHooks().protectNothing;
  // The account is the UI thread's to read. The worker holds the write lock from its queue read to its commit,
  // so a sign-out that comes meanwhile comes after the write, as one after a refresh does.
  if (protect && (!known_ || !accountHolds())) co_return false;
  const std::function<Result<bool>()> job = [this, protect, &writes]() -> Result<bool> {
    bool wrote = false;
    auto written = data_.localOnlyBatch([&]() -> VoidResult {
      if (protect) {
        noteQueued();
        if (!known_) return {};
      }
      wrote = true;
      return writes();
    });
    if (!written) return written.failure();
    return wrote;
  };
  auto ran = co_await data_.onStoreWorker(job);
  if (ran && ran.value() && afterCommit) afterCommit();
  co_return ran;
}

}  // namespace tenvora
