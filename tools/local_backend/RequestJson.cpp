/*
 * Parses text to a value and an outcome without throwing on bad JSON, measuring depth before
 * parsing.
 */
#include "tools/local_backend/RequestJson.h"

#include "core/foundation/ValueBounds.h"

namespace tenvora::local {

RequestJson readRequestJson(std::string_view text, int maxDepth) {
  RequestJson out;
  if (maxDepth < 0 || jsonTextDeeperThan(text, static_cast<std::size_t>(maxDepth))) {
    out.outcome = RequestJson::Outcome::tooDeep;
    return out;
  }
  out.value = Json::parse(text.begin(), text.end(), nullptr, false);
  out.outcome = out.value.is_discarded() ? RequestJson::Outcome::invalid : RequestJson::Outcome::ok;
  // Replaces the parser's discarded marker with null, which callers can inspect normally.
  if (!out.ok()) out.value = Json();
  return out;
}

}  // namespace tenvora::local
