#include "tools/local_backend/RequestJson.h"

namespace tenvora::local {

bool nestsWithin(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

RequestJson readRequestJson(std::string_view text, int maxDepth) {
  RequestJson out;
  if (!nestsWithin(text, maxDepth)) {
    out.outcome = RequestJson::Outcome::tooDeep;
    return out;
  }
  out.value = Json::parse(text.begin(), text.end(), nullptr, false);
  out.outcome = out.value.is_discarded() ? RequestJson::Outcome::invalid : RequestJson::Outcome::ok;
  if (!out.ok()) out.value = Json();
  return out;
}

}  // namespace tenvora::local
