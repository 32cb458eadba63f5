// Edits of a money field: what was there, what the user typed or pasted, and the caret.
#include <fuzzer/FuzzedDataProvider.h>

#include "FuzzSupport.h"
#include "core/calendar/format/AmountInputFormatter.h"

using namespace tenvora;

namespace {
EditValue fuzzedValue(FuzzedDataProvider& in) {
  const std::string bytes = in.ConsumeRandomLengthString(128);
  EditValue value;
  value.text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  const int size = static_cast<int>(value.text.size());
  value.selectionStart = in.ConsumeIntegralInRange(0, size);
  value.selectionEnd = in.ConsumeIntegralInRange(0, size);
  if (in.ConsumeBool()) {
    value.composingStart = in.ConsumeIntegralInRange(0, size);
    value.composingEnd = in.ConsumeIntegralInRange(value.composingStart, size);
  }
  return value;
}
bool within(int offset, const QString& text) { return offset >= 0 && offset <= text.size(); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const AmountInputFormatter formatter;
  // A field's previous value is always one the formatter produced.
  const EditValue before = formatter.formatEditUpdate(EditValue{}, fuzzedValue(in));
  const EditValue typed = fuzzedValue(in);
  const EditValue out = formatter.formatEditUpdate(before, typed);
  FUZZ_CHECK(within(out.selectionStart, out.text) && within(out.selectionEnd, out.text));
  FUZZ_CHECK(out.composingStart == -1 || (within(out.composingStart, out.text) && within(out.composingEnd, out.text)));
  // A formatted value is left as it is.
  FUZZ_CHECK(formatter.formatEditUpdate(out, out).text == out.text);
  return 0;
}
