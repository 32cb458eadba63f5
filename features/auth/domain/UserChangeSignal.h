#pragma once
#include <optional>
#include <string>

#include "core/foundation/Broadcast.h"

namespace tenvora {

// A small application-wide signal that the signed-in user changed (login, logout). It carries an
// optional text; AuthBloc always sends none. The catalogue resets its navigation on it.
class UserChangeSignal {
 public:
  void send(std::optional<std::string> text = std::nullopt) { channel_.publish(std::move(text)); }
  [[nodiscard]] Subscription listen(std::function<void(const std::optional<std::string>&)> listener) {
    return channel_.subscribe(std::move(listener));
  }

 private:
  Broadcast<std::optional<std::string>> channel_;
};

}  // namespace tenvora
