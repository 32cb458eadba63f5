#pragma once
#include <map>
#include <string>

namespace tenvora {

// "a=1&b=x%2By" → {a: "1", b: "x+y"}: pieces split at "&", each needing exactly one "="; keys and
// values percent-decoded once (a "+" stays a "+"); a later key replaces an earlier one.
std::map<std::string, std::string> parseQueryString(const std::string& text);

// A location split into its path and its decoded query.
struct ParsedLocation {
  std::string path;
  std::map<std::string, std::string> query;
};
ParsedLocation parseLocation(const std::string& location);

}  // namespace tenvora
