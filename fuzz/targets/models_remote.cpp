// Backend rows through every stored model's adapter, and the row forms the sync sends back.
#include "FuzzSupport.h"
#include "core/data/models/BackendRowForms.h"
#include "core/data/models/ModelDictionary.h"

using namespace tenvora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Json row = fuzz::json(data, size);
  if (row.is_discarded()) return 0;
  const ModelDictionary& dictionary = remoteModelDictionary();
  const DateTime now = DateTime::utc(2026, 1, 2, 3, 4, 5);
  for (std::size_t i = 0; i < dictionary.size(); ++i) {
    const StoredModelAdapter& adapter = dictionary.at(i);
    const auto record = adapter.fromRemoteAny(row);
    if (!record.ok()) continue;
    // A record read from the backend is written back as a row that reads as the same record.
    const Json written = adapter.toRemoteAny(record.value());
    (void)written.dump();
    const auto reread = adapter.fromRemoteAny(written);
    FUZZ_CHECK(reread.ok() && reread.value() == record.value());
    (void)adapter.toLocalAny(record.value());
    (void)adapter.uniqueKeyAny(record.value());
    if (const auto form = toBackendRow(record.value(), now)) (void)form->dump();
  }
  return 0;
}
