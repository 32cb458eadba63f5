#include "app/catalogue/CatalogueCounts.h"

#include "app/providers/AppProviders.h"
#include "features/finance/presentation/summary/SummaryBloc.h"

namespace tenvora {
namespace {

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
  if (!n.summaryCounts) n.summaryCounts = [summary] { return catalogueCountsOf(summary()->state()); };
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
