// A backend answer as the feature fetches read it: bounded by the backend client, then every row through the lease
// and property readers and on to the stored forms, with each file reference put to the file rule.
#include <cmath>

#include "FuzzSupport.h"
#include "core/data/models/ModelDictionary.h"
#include "core/data/sync/FileRefs.h"
#include "core/foundation/Clock.h"
#include "core/foundation/ValueBounds.h"
#include "features/lease/domain/LeaseModels.h"
#include "features/property/domain/PropertyLogModel.h"
#include "features/property/domain/PropertyModel.h"

using namespace tenvora;

namespace {

constexpr const char* kEndpoint = "http://127.0.0.1:54321/storage/v1";

class FixedClock final : public Clock {
 public:
  DateTime nowUtc() const override { return DateTime::utc(2026, 1, 2, 3, 4, 5); }
};

void checkRef(const std::optional<std::string>& ref, FileField field, const std::optional<std::string>& id) {
  if (!ref || !id) return;
  if (const auto object = ownStorageObject(*ref, field, *id, kEndpoint)) {
    // An accepted reference names exactly our own object path, whose last segment is a plain name.
    FUZZ_CHECK(object->objectPath == ownObjectPath(field, *id, object->fileName.toStdString()));
    FUZZ_CHECK(isPlainFileName(object->fileName));
  }
}

template <class T>
void store(const T& record) {
  const auto& adapter = localModelDictionary().adapter<T>();
  (void)adapter.toLocal(record);
  (void)adapter.toRemote(record).dump();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Json answer = fuzz::json(data, size);
  if (answer.is_discarded()) return 0;
  boundBackendRows(answer);
  if (answer.is_object()) answer = Json::array({std::move(answer)});
  if (!answer.is_array()) return 0;
  const FixedClock clock;
  for (const Json& row : answer) {
    if (row.is_object())
      for (const auto& [column, value] : row.items()) FUZZ_CHECK(!value.is_structured() || !jsonBoundsExceeded(value));
    const Json copy = row;  // nothing deeper than the bounds is left to copy or dump
    (void)copy.dump();
    if (auto c = ContractModel::fromJson(row)) {
      checkRef(c.value().governmentContractUrl, FileField::contractDocument, c.value().contractId);
      FUZZ_CHECK(c.value().contractStartDate.year() >= kFirstRecordYear);
      store(c.value().toStored(clock.now()));
    }
    if (auto a = AgreementModel::fromJson(row)) {
      FUZZ_CHECK(!a.value().rentPrice || std::isfinite(*a.value().rentPrice));
      const auto cycle = a.value().paymentCycle;
      FUZZ_CHECK(!cycle || (*cycle >= 1 && *cycle <= kMaxCycleMonths));
      store(a.value().toStored(clock.now()));
    }
    if (auto p = PaymentModel::fromJson(row)) {
      FUZZ_CHECK(!p.value().paidAmount || std::isfinite(*p.value().paidAmount));
      const auto months = p.value().paidForCycle;
      FUZZ_CHECK(!months || (*months >= 0 && *months <= kMaxCycleMonths));
      store(p.value().toStored(clock.now()));
    }
    if (auto t = TenantModel::fromJson(row)) {
      FUZZ_CHECK(t.value().tenantFirstName.size() <= kMaxTextBytes);
      checkRef(t.value().tenantPictureUrl, FileField::tenantPicture, t.value().tenantId);
      checkRef(t.value().tenantIdUrl, FileField::tenantIdDocument, t.value().tenantId);
      store(t.value().toStored(clock.now()));
    }
    if (auto n = PropertyModel::fromJson(row)) {
      for (const auto& ref : n.value().propertyPictureUrls.value_or(std::vector<std::string>{}))
        checkRef(ref, FileField::propertyPicture, n.value().propertyId);
      store(n.value().toStoredRecord(clock));
    }
    if (auto l = PropertyLogModel::fromJson(row, clock)) store(l.value().toStoredRecord(clock));
  }
  return 0;
}
