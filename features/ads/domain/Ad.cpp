/*
 * Converts ads from JSON to Ad and back, both for backend rows and for the cached list, which is
 * read with the same fromJson that reads the rows. The optional readers throw on a value of the
 * wrong kind, and fromJson catches that and returns a Failure, so its callers check a Result
 * instead of handling exceptions.
 */
#include "features/ads/domain/Ad.h"

#include "core/foundation/EnumNames.h"

namespace tenvora {
namespace {

// A missing key and an explicit null both give no value. The contains() test must come first,
// because the lookup on a const object needs the key to exist.
std::optional<std::string> optionalText(const Json& json, const char* key) {
  if (!json.contains(key) || json[key].is_null()) return std::nullopt;
  if (!json[key].is_string()) throw std::runtime_error(std::string("\"") + key + "\" is not a text");
  return json[key].get<std::string>();
}

// Follows the same rule as optionalText; a fraction such as 1.5 or a quoted "3" is refused, not
// converted.
std::optional<std::int64_t> optionalInteger(const Json& json, const char* key) {
  if (!json.contains(key) || json[key].is_null()) return std::nullopt;
  if (!json[key].is_number_integer()) throw std::runtime_error(std::string("\"") + key + "\" is not an integer");
  return json[key].get<std::int64_t>();
}

}  // namespace

std::string adTypeName(AdType type) { return std::string(enumName(type)); }
std::string adFormatName(AdFormat format) { return std::string(enumName(format)); }

Result<Ad> Ad::fromJson(const Json& json) {
  if (!json.is_object()) return Failure::cache("an ad is not an object");
  try {
    Ad ad;
    ad.id = optionalInteger(json, "id");
    ad.type = readAdType(optionalText(json, "ad_type"));
    ad.format = readAdFormat(optionalText(json, "ad_format"));
    ad.title = optionalText(json, "title");
    ad.description = optionalText(json, "description");
    ad.imageUrl = optionalText(json, "image_url");
    ad.clickUrl = optionalText(json, "click_url");
    ad.ctaText = optionalText(json, "cta_text");
    ad.adUnitId = optionalText(json, "ad_unit_id");
    // Anything but an array leaves the default {"all"} in place. An array replaces it, even an
    // empty one, which then targets no platform. Entries that aren't text are kept in their JSON
    // spelling, so 7 becomes "7".
    if (json.contains("platform_target") && json["platform_target"].is_array()) {
      ad.platformTarget.clear();
      for (const Json& target : json["platform_target"])
        ad.platformTarget.push_back(target.is_string() ? target.get<std::string>() : target.dump());
    }
    ad.fallbackForAdId = optionalInteger(json, "fallback_for_ad_id");
    ad.weight = optionalInteger(json, "weight").value_or(1);
    ad.htmlSnippet = optionalText(json, "html_snippet");
    return ad;
  } catch (const std::exception& error) {
    return Failure::cache(error.what());
  }
}

// Absent optionals are written as null, which the readers treat like a missing key. textItems is
// left out: it is derived from html_snippet and can be rebuilt from it.
Json Ad::toJson() const {
  auto value = [](const auto& optional) { return optional ? Json(*optional) : Json(nullptr); };
  Json json = Json::object();
  json["id"] = value(id);
  // The type is written through adTypeText, not through adTypeName with its enumeration names; the
  // format below does use its enumeration name, such as "banner".
  json["ad_type"] = std::string(adTypeText(type));
  json["ad_format"] = adFormatName(format);
  json["title"] = value(title);
  json["description"] = value(description);
  json["image_url"] = value(imageUrl);
  json["click_url"] = value(clickUrl);
  json["cta_text"] = value(ctaText);
  json["ad_unit_id"] = value(adUnitId);
  json["platform_target"] = platformTarget;
  json["fallback_for_ad_id"] = value(fallbackForAdId);
  json["weight"] = weight;
  json["html_snippet"] = value(htmlSnippet);
  return json;
}

// Works on a copy, so the ad it is called on keeps its textItems as they were.
Ad Ad::withTextItems(std::vector<AdTextItem> items) const {
  Ad copy = *this;
  copy.textItems = std::move(items);
  return copy;
}

}  // namespace tenvora
