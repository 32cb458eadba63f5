// Frames of the realtime socket: the frame, a join answer and a row change, whatever the service sends.
#include "FuzzSupport.h"
#include "core/backend/realtime/RealtimeFrame.h"

using namespace tenvora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto frame = decodeRealtimeFrame(fuzz::text(data, size));
  if (!frame) return 0;
  FUZZ_CHECK(frame->payload.is_object());
  (void)decodeJoinReply(frame->payload);
  const ChangeDelivery delivery = decodeChangeDelivery(frame->payload);
  FUZZ_CHECK(delivery.change.record.is_object() && delivery.change.oldRecord.is_object());
  return 0;
}
