// A quarantine file's text, its rows' acceptance rules and its rewritten form.
#include "FuzzSupport.h"
#include "core/data/quarantine/QuarantineFile.h"
#include "core/data/quarantine/QuarantineRules.h"

using namespace tenvora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto rows = quarantine_file::decode(fuzz::text(data, size));
  if (!rows.ok()) return 0;
  for (const QueueRow& row : rows.value()) {
    for (const char* user : {"6f1c2b1e-8d8a-4c1e-9a43-0c7f3b2d9e10", ""})
      (void)quarantineRowRefusal(row, "http://127.0.0.1:54321", user);
    (void)requestFromRow(row);
  }
  // A file we rewrite (the rows left after a partial restore) reads back as the same rows.
  const auto again = quarantine_file::decode(quarantine_file::encode(rows.value()));
  FUZZ_CHECK(again.ok() && again.value() == rows.value());
  return 0;
}
