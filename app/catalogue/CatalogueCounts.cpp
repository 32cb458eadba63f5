/*
 * Feeds the catalogue's count hooks from the SummaryBloc: reading a snapshot, hearing of changes
 * and asking for one node's counts. Reads go through a cached copy that is rebuilt only when the
 * holder's version moves. Hooks that are already filled stay as they are, and without a registered
 * SummaryBloc the deps come back unchanged.
 */
#include "app/catalogue/CatalogueCounts.h"

#include <cstdint>
#include <optional>

#include "app/providers/AppProviders.h"
#include "features/finance/presentation/summary/SummaryBloc.h"

namespace tenvora {
namespace {

// An error yields its message and no counts. std::get throws on any alternative other than
// SummaryCountsLoaded, so a new kind of state needs its own branch above it.
CatalogueCounts catalogueCountsOf(const SummaryState& state) {
  CatalogueCounts out;
  if (const auto* failed = std::get_if<SummaryError>(&state)) {
    out.kind = CatalogueCounts::Kind::error;
    out.message = failed->message;
    return out;
  }
  for (const auto& [id, model] : std::get<SummaryCountsLoaded>(state).counts) {
    auto& counts = out.byId[id];
    for (const auto& [key, value] : model.propertyCounts) counts[key] = value;
  }
  return out;
}

}  // namespace

CatalogueDeps withCatalogueCounts(CatalogueDeps deps, AppProviders& providers) {
  if (!providers.registry().isRegistered<SummaryBloc>()) return deps;
  auto summary = providers.lazy<SummaryBloc>();
  auto& n = deps.neighbours;
  // One snapshot per state of the holder, shared by every card that reads it.
  struct Snapshot {
    std::uint64_t version = 0;
    std::shared_ptr<const CatalogueCounts> counts;
  };
  auto snapshot = std::make_shared<Snapshot>();
  if (!n.summaryCounts)
    n.summaryCounts = [summary, snapshot]() -> std::shared_ptr<const CatalogueCounts> {
      // By the holder's version: comparing the states themselves walks every node's counts at each read.
      const auto bloc = summary();
      // The null check covers the first read, when version 0 says nothing yet. A rebuild puts a
      // new object in place, so a card still holding the old snapshot keeps it unchanged.
      if (!snapshot->counts || snapshot->version != bloc->stateVersion()) {
        snapshot->version = bloc->stateVersion();
        snapshot->counts = std::make_shared<const CatalogueCounts>(catalogueCountsOf(bloc->state()));
      }
      return snapshot->counts;
    };
  if (!n.onSummaryChanged)
    n.onSummaryChanged = [summary](std::function<void()> changed) {
      return summary()->listen([changed = std::move(changed)](const SummaryState&) { changed(); });
    };
  if (!n.requestNodeCounts)
    n.requestNodeCounts = [summary](PropertyType type, const std::string& nodeId) {
      summary()->add(GetPropertyCounts{type, nodeId});
    };
  return deps;
}

}  // namespace tenvora
