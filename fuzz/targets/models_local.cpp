// Local rows (possibly written by an older or damaged database) through every stored model's adapter.
#include <fuzzer/FuzzedDataProvider.h>

#include "FuzzSupport.h"
#include "core/data/models/BackendRowForms.h"
#include "core/data/models/ModelDictionary.h"

using namespace tenvora;

namespace {
sqlite::Value fuzzedValue(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 4)) {
    case 0: return sqlite::Null{};
    case 1: return in.ConsumeIntegral<std::int64_t>();
    case 2: return in.ConsumeFloatingPoint<double>();
    case 3: return in.ConsumeRandomLengthString(256);
    default: return in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange(0, 32));
  }
}
sqlite::Row rowOf(const std::vector<LocalCell>& cells, std::int64_t localId) {
  auto columns = std::make_shared<std::vector<std::string>>();
  std::vector<sqlite::Value> values;
  columns->push_back(std::string(kLocalIdColumn));
  values.emplace_back(localId);
  for (const auto& cell : cells) {
    columns->push_back(cell.column);
    values.push_back(cell.value);
  }
  return {std::move(columns), std::move(values)};
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const ModelDictionary& dictionary = localModelDictionary();
  const StoredModelAdapter& adapter = dictionary.at(in.ConsumeIntegralInRange<std::size_t>(0, dictionary.size() - 1));
  auto columns = std::make_shared<std::vector<std::string>>();
  std::vector<sqlite::Value> values;
  for (const auto& column : adapter.localColumns()) {
    if (in.ConsumeIntegralInRange(0, 7) == 0) continue;  // a column an older layout lacks
    columns->push_back(column.column);
    values.push_back(fuzzedValue(in));
  }
  const sqlite::Row row(std::move(columns), std::move(values));
  const auto record = adapter.fromLocalAny(row);
  if (!record.ok()) return 0;
  // What reads from a local row writes back as a row that reads as the same record.
  const LocalRow written = adapter.toLocalAny(record.value());
  const auto reread = adapter.fromLocalAny(rowOf(written, row.integer(kLocalIdColumn).value_or(0)));
  FUZZ_CHECK(reread.ok() && adapter.toLocalAny(reread.value()) == written);
  // Texts of a damaged file need not be UTF-8; the sync's guard meets them when it writes the request body.
  constexpr auto lenient = Json::error_handler_t::replace;
  (void)adapter.toRemoteAny(record.value()).dump(-1, ' ', false, lenient);
  if (const auto form = toBackendRow(record.value(), DateTime::utc(2026, 1, 2))) (void)form->dump(-1, ' ', false, lenient);
  return 0;
}
