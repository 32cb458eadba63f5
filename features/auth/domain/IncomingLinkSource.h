#pragma once
#include <functional>
#include <optional>
#include <string>

#include "core/foundation/Broadcast.h"

namespace tenvora {

// The links the platform hands the running application, and the one that started it.
class IncomingLinkSource {
 public:
  virtual ~IncomingLinkSource() = default;
  [[nodiscard]] virtual Subscription listen(std::function<void(const std::string&)> onLink) = 0;
  virtual std::optional<std::string> initialLink() = 0;  // none when started normally
};

}  // namespace tenvora
