// The catalogue search per search type at M (5,000 nodes, 2,000 contracts) and L (20,000 nodes, 5,000 tenants
// and contracts): one keystroke over a built index (query prepared, search run, results grouped and ordered;
// the slower of a one- and a four-character query) against one linear pass over the same list (each name
// lower-cased and tested). Also: the index build, and a run with advanced filters on a fresh index.
#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "features/property/domain/CatalogueIndex.h"

using namespace tenvora;

namespace {

double bestOf(int runs, const std::function<void()>& work) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    work();
    best = std::min(best, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

struct World {
  std::vector<PropertyModel> nodes;
  PropertyLedger ledger;
};

PropertyModel mk(const std::string& id, std::optional<std::string> parent, const std::string& type, const std::string& name) {
  PropertyModel p;
  p.propertyId = id;
  p.parentId = std::move(parent);
  p.propertyType = type;
  p.propertyName = name;
  return p;
}

// sites x buildings x floors x rooms, rooms with counts and areas; `leases` rooms let to a tenant each.
World portfolio(int sites, int buildings, int floors, int rooms, int leases) {
  World w;
  int n = 0;
  std::vector<std::string> roomIds;
  for (int s = 0; s < sites; ++s) {
    const std::string sid = "s" + std::to_string(s);
    w.nodes.push_back(mk(sid, std::nullopt, "site", "Site " + std::to_string(s)));
    for (int b = 0; b < buildings; ++b) {
      const std::string bid = sid + "b" + std::to_string(b);
      w.nodes.push_back(mk(bid, sid, "building", "Block " + std::to_string(b)));
      for (int f = 0; f < floors; ++f) {
        const std::string fid = bid + "f" + std::to_string(f);
        w.nodes.push_back(mk(fid, bid, "floor", f == 0 ? "Ground Floor" : std::to_string(f) + "th Floor"));
        for (int r = 0; r < rooms; ++r) {
          auto room = mk(fid + "r" + std::to_string(r), fid, "room", "Room " + std::to_string(f) + std::to_string(r));
          room.bedroomCount = double(1 + (n % 4));
          room.bathroomCount = 1 + (n % 3) * 0.5;
          room.propertyArea = 40 + (n % 90);
          room.owners = std::vector<PropertyOwner>{{.id = "o", .name = "Owner " + std::to_string(n % 50)}};
          roomIds.push_back(*room.propertyId);
          w.nodes.push_back(std::move(room));
          ++n;
        }
      }
    }
  }
  for (int i = 0; i < leases && i < int(roomIds.size()); ++i) {
    Tenant t;
    t.tenantId = "t" + std::to_string(i);
    t.tenantFirstName = "Tenant" + std::to_string(i);
    t.tenantLastName = "Family";
    t.propertyId = roomIds[std::size_t(i)];
    w.ledger.tenants.push_back(t);
    Contract c;
    c.tenantId = t.tenantId;
    c.propertyId = t.propertyId;
    w.ledger.contracts.push_back(c);
  }
  return w;
}

const std::vector<std::pair<PropertySearchType, std::string>> kTypes{
    {PropertySearchType::all, "all"},          {PropertySearchType::propertyName, "propertyName"},
    {PropertySearchType::tenantName, "tenantName"}, {PropertySearchType::ownerName, "ownerName"},
    {PropertySearchType::propertyArea, "propertyArea"}, {PropertySearchType::bedroomCount, "bedroomCount"},
    {PropertySearchType::bathroomCount, "bathroomCount"}};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  constexpr int kRuns = 5;
  const World m = portfolio(5, 10, 10, 9, 2000);    // ~5,000 nodes
  const World l = portfolio(10, 20, 10, 9, 5000);   // ~20,000 nodes
  const auto defaults = defaultAdvancedFilters();
  const auto indexOf = [](const World& w) {
    auto index = std::make_unique<CatalogueIndex>(w.nodes);
    index->setLedger(std::shared_ptr<const PropertyLedger>(std::shared_ptr<void>(), &w.ledger));
    return index;
  };
  const auto indexM = indexOf(m), indexL = indexOf(l);
  std::size_t shown = 0;
  const auto keystroke = [&](const CatalogueIndex& index, PropertySearchType type) {
    double worst = 0;
    for (const char* q : {"1", "room"}) {
      worst = std::max(worst, bestOf(kRuns, [&] {
        const auto groups = index.group(index.search({.text = q, .type = type, .filters = &defaults}));
        shown += groups.size();
      }));
    }
    return worst;
  };
  const auto linear = [&](const World& w) {
    return bestOf(kRuns, [&] {
      int hits = 0;
      for (const auto& n : w.nodes) hits += lowerText(n.propertyName).find("room") != std::string::npos;
      shown += std::size_t(hits);
    });
  };
  const double baseM = linear(m), baseL = linear(l);
  std::string summary;
  for (const auto& [type, name] : kTypes) {
    const double tm = keystroke(*indexM, type), tl = keystroke(*indexL, type);
    const auto hitsL = indexL->search({.text = "1", .type = type, .filters = &defaults}).size();
    std::printf("%s: M %.0f us, L %.0f us, %zu results of \"1\" at L (linear pass M %.0f us, L %.0f us)\n", name.c_str(), tm,
                tl, hitsL, baseM, baseL);
    char part[96];
    std::snprintf(part, sizeof part, "ratio_%s_M=%.2f ratio_%s_L=%.2f ", name.c_str(), tm / baseM, name.c_str(), tl / baseL);
    summary += part;
  }
  // What the page adds on top: copies of the results and groups for its widgets.
  const double withCopies = bestOf(kRuns, [&] {
    const auto hits = indexL->search({.text = "1", .type = PropertySearchType::all, .filters = &defaults});
    shown += indexL->copies(hits).size() + indexL->resultGroups(indexL->group(hits)).size();
  });
  std::printf("all L with the view's copies %.0f us\n", withCopies);
  AdvancedPropertyFilters filters = defaults;
  filters.propertyTypes = {"room"};
  filters.occupancyStatuses = {kVacant};
  // A fresh index each run, so the memoised facts are worked out inside the timing (the build is not).
  double withFilters = 1e300;
  for (int i = 0; i < kRuns; ++i) {
    const auto index = indexOf(l);
    withFilters = std::min(withFilters, bestOf(1, [&] {
      shown += index->group(index->search({.text = "", .type = PropertySearchType::all, .filters = &filters})).size();
    }));
  }
  const double build = bestOf(kRuns, [&] { shown += indexOf(l)->size(); });
  std::printf("filters L %.0f us, index build L %.0f us\n", withFilters, build);
  std::printf("%sratio_filters_L=%.2f ratio_index_L=%.2f\n", summary.c_str(), withFilters / baseL, build / baseL);
  return shown == 0;
}
