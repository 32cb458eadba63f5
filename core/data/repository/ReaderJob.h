#pragma once
#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "core/data/repository/DataRepository.h"
#include "core/data/sqlite/Sqlite.h"
#include "core/foundation/Result.h"

namespace tenvora {

// A read for a worker: it gets a read-only connection of its own and raises what stops it.
using ReaderJob = std::function<void(sqlite::Database& reader)>;

// Runs `job` on a worker over its own reader (DataRepository::openReader), in one snapshot, while the window
// answers. The job gets copies of what it needs (never the store or the UI thread's connection). The answer always
// comes back through the event loop, never at once, so whatever the UI thread changed meanwhile (another sign-in)
// is in place when the caller looks at it. What the job raised is a cache failure with its text.
QCoro::Task<VoidResult> runOnReader(DataRepository& data, ReaderJob job);

// The same for a job that answers a value.
template <class Out>
QCoro::Task<Result<Out>> readOnWorker(DataRepository& data, std::function<Out(sqlite::Database& reader)> job) {
  auto out = std::make_shared<std::optional<Out>>();
  ReaderJob filling = [out, job = std::move(job)](sqlite::Database& reader) { out->emplace(job(reader)); };
  VoidResult done = co_await runOnReader(data, std::move(filling));
  if (!done) co_return done.failure();
  co_return std::move(**out);
}

}  // namespace tenvora
