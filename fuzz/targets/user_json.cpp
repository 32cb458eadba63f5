// The user and owner JSON forms: the stored user text, "users" rows, owners inside property rows, and the
// auth service's session answer.
#include "FuzzSupport.h"
#include "core/backend/auth/AuthSession.h"
#include "core/data/models/PropertyOwner.h"
#include "features/auth/domain/UserModel.h"

using namespace tenvora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = fuzz::text(data, size);
  if (const auto user = UserModel::parse(text); user.ok()) {
    const auto again = UserModel::parse(user.value().toJsonText());
    FUZZ_CHECK(again.ok() && again.value().toJson() == user.value().toJson());
  }
  const Json json = fuzz::json(data, size);
  if (json.is_discarded()) return 0;
  (void)UserModel::fromJson(json);
  if (const auto owner = PropertyOwner::fromJson(json); owner.ok()) {
    const auto again = PropertyOwner::fromJson(owner.value().toJson());
    FUZZ_CHECK(again.ok() && again.value() == owner.value());
  }
  if (json.is_array())
    for (const auto& item : json) (void)PropertyOwner::fromJson(item);
  (void)AuthSession::fromJson(json, 1'700'000'000);
  return 0;
}
