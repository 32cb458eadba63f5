#include "core/ui/routes/ModalOpenStream.h"

namespace tenvora {

Broadcast<bool>& modalOpenStream() {
  static auto* stream = new Broadcast<bool>;  // lives for the process
  return *stream;
}

}  // namespace tenvora
