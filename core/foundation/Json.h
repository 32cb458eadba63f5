#pragma once
#include <nlohmann/json.hpp>

namespace tenvora {
// Keeps key order and tells 15 from 15.0: used for everything stored or sent.
using Json = nlohmann::ordered_json;
}
