#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/foundation/Enums.h"
#include "core/foundation/Json.h"
#include "core/foundation/Result.h"

namespace tenvora {

using AdTextItem = std::map<std::string, std::string>;

// One row of the backend's "ads" table.
struct Ad {
  std::optional<std::int64_t> id;
  AdType type = AdType::unknown;
  AdFormat format = AdFormat::unknown;
  std::optional<std::string> title;
  std::optional<std::string> description;
  std::optional<std::string> imageUrl;
  std::optional<std::string> clickUrl;
  std::optional<std::string> ctaText;
  std::optional<std::string> adUnitId;
  std::vector<std::string> platformTarget{"all"};
  std::optional<std::int64_t> fallbackForAdId;
  std::int64_t weight = 1;
  std::optional<std::string> htmlSnippet;
  // Only the banner slot's expansion of a snippet sets these; never stored.
  std::optional<std::vector<AdTextItem>> textItems;

  bool operator==(const Ad&) const = default;

  // A value of the wrong kind fails the whole read.
  static Result<Ad> fromJson(const Json& json);
  Json toJson() const;
  Ad withTextItems(std::vector<AdTextItem> items) const;
  // At least 1: the pickers count a weight of 0 or below as 1.
  std::int64_t drawWeight() const { return weight < 1 ? 1 : weight; }
};

std::string adTypeName(AdType type);      // the enumeration name: "manualImage", "admobSdk", ...
std::string adFormatName(AdFormat format);  // "banner", "interstitial", "unknown"

}  // namespace tenvora
