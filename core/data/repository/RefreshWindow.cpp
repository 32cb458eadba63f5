#include "core/data/repository/RefreshWindow.h"

#include <stdexcept>

#include "core/data/repository/DataRepository.h"
#include "core/foundation/AppLog.h"

namespace tenvora {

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
  if (!known_ || !id) return true;
  return journal_->holds(table, *id);
}

bool RefreshWindow::settle() {
  if (!known_) return false;
  if (data_.currentUserId() != account_) {
    known_ = false;
    appLog("⚠️ The account changed during the refresh: nothing fetched is written", LogLevel::warning);
    return false;
  }
  noteQueued();
  return known_;
}

}  // namespace tenvora
