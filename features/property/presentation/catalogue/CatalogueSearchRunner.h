#pragma once
#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "features/property/domain/AdvancedPropertyFilters.h"
#include "features/property/domain/CatalogueSearch.h"

class QThreadPool;

namespace tenvora {

// One search as the worker receives it: everything copied or shared read-only, nothing of the page's.
struct CatalogueSearchRequest {
  std::shared_ptr<const std::vector<PropertyModel>> nodes;
  std::uint64_t listVersion = 0;
  std::shared_ptr<const PropertyLedger> ledger;  // none while the ledger is not loaded
  std::string text;
  PropertySearchType type = PropertySearchType::all;
  AdvancedPropertyFilters filters{};
  std::unordered_set<std::string> unresolvedIds{};
};

struct CatalogueSearchAnswer {
  std::vector<PropertyModel> results;  // in list order
  std::vector<ResultGroup> groups;
};

// Runs the catalogue's searches on one worker thread, which keeps the index of the newest list and ledger
// between runs (a keystroke costs one pass). The newest request wins: one still waiting when a newer one
// comes is skipped, and an answer that is no longer the newest is dropped before it reaches the page.
class CatalogueSearchRunner : public QObject {
  Q_OBJECT
 public:
  explicit CatalogueSearchRunner(QObject* parent = nullptr);
  ~CatalogueSearchRunner() override;

  void run(CatalogueSearchRequest request, std::function<void(CatalogueSearchAnswer)> done);
  // Drops whatever is asked or running; its answer never arrives.
  void cancel();
  bool busy() const { return pending_ > 0; }
  // Gives the index and its memory back (the list it was made for is gone).
  void release();
  // How many times the worker made an index of a list (tests).
  int indexBuilds() const;

 private:
  struct Worker;
  std::shared_ptr<Worker> worker_;
  QThreadPool* pool_ = nullptr;
  std::shared_ptr<std::atomic<std::uint64_t>> newest_ = std::make_shared<std::atomic<std::uint64_t>>(0);
  int pending_ = 0;
};

}  // namespace tenvora
