#pragma once
#include <QCoroFuture>
#include <QCoroTask>
#include <QtConcurrent/QtConcurrentRun>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/data/models/UnreadableRows.h"
#include "core/foundation/Json.h"
#include "core/foundation/Result.h"

namespace tenvora {

template <class Model>
struct ReadRows {
  std::vector<Model> models;
  std::set<std::string> unreadable;
};

// readRowsKeepingUnreadable on a worker, for reads of thousands of rows: the rows are taken from `taken` (and
// freed there), the models come back; the window answers meanwhile.
template <class Model>
QCoro::Task<Result<ReadRows<Model>>> readRowsOnWorker(std::vector<Json>& taken, const char* table, const char* key) {
  auto work = [rows = std::move(taken), table, key]() mutable -> Result<ReadRows<Model>> {
    ReadRows<Model> out;
    auto models = readRowsKeepingUnreadable<Model>(rows, table, key, out.unreadable);
    std::vector<Json>().swap(rows);
    if (!models) return models.failure();
    out.models = std::move(models).value();
    return out;
  };
  QFuture<Result<ReadRows<Model>>> read = QtConcurrent::run(std::move(work));
  co_await read;
  co_return read.takeResult();
}

}  // namespace tenvora
