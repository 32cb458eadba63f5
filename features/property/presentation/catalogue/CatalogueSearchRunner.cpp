#include "features/property/presentation/catalogue/CatalogueSearchRunner.h"

#include <QMetaObject>
#include <QThreadPool>

#include <malloc.h>

#include <mutex>
#include <utility>

#include "features/property/domain/CatalogueIndex.h"

namespace tenvora {

// Touched by the pool's one thread only, apart from the counter behind its mutex.
struct CatalogueSearchRunner::Worker {
  std::shared_ptr<const std::vector<PropertyModel>> nodes;  // what the index points into
  CatalogueIndexCache cache;
  mutable std::mutex countLock;
  int builds = 0;
};

CatalogueSearchRunner::CatalogueSearchRunner(QObject* parent)
    : QObject(parent), worker_(std::make_shared<Worker>()), pool_(new QThreadPool(this)) {
  // One thread: the index is never shared between two runs, and runs keep their order.
  pool_->setMaxThreadCount(1);
  pool_->setExpiryTimeout(-1);
}

CatalogueSearchRunner::~CatalogueSearchRunner() {
  cancel();
  pool_->waitForDone();
}

void CatalogueSearchRunner::run(CatalogueSearchRequest request, std::function<void(CatalogueSearchAnswer)> done) {
  const std::uint64_t ticket = ++*newest_;
  ++pending_;
  // The destructor waits for the pool, so `this` outlives every run; a queued answer to a runner gone is dropped.
  pool_->start([this, worker = worker_, newest = newest_, ticket, request = std::move(request), done = std::move(done)]() mutable {
    auto answer = std::make_shared<CatalogueSearchAnswer>();
    // A newer request is waiting: this one would only be thrown away.
    if (newest->load() == ticket && request.nodes) {
      if (worker->nodes != request.nodes) worker->nodes = request.nodes;
      const int before = worker->cache.listBuilds();
      const CatalogueIndex& index = worker->cache.get(*worker->nodes, request.listVersion, request.ledger);
      if (worker->cache.listBuilds() != before) {
        std::lock_guard lock(worker->countLock);
        ++worker->builds;
      }
      const CatalogueQuery asked{.text = request.text,
                                 .type = request.type,
                                 .filters = &request.filters,
                                 .unresolvedIds = &request.unresolvedIds};
      const auto hits = index.search(asked);
      if (newest->load() == ticket) {
        answer->groups = index.resultGroups(index.group(hits));
        answer->results = index.copies(hits);
      }
    }
    QMetaObject::invokeMethod(
        this,
        [this, newest, ticket, answer, done = std::move(done)]() mutable {
          --pending_;
          if (newest->load() != ticket) return;
          done(std::move(*answer));
        },
        Qt::QueuedConnection);
  });
}

void CatalogueSearchRunner::cancel() { ++*newest_; }

void CatalogueSearchRunner::release() {
  cancel();
  pool_->start([worker = worker_] {
    worker->cache = CatalogueIndexCache{};
    worker->nodes.reset();
    // The index's many small blocks go back to the system, not only to the allocator.
    malloc_trim(0);
  });
}

int CatalogueSearchRunner::indexBuilds() const {
  std::lock_guard lock(worker_->countLock);
  return worker_->builds;
}

}  // namespace tenvora
