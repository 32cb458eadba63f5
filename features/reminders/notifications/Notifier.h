#pragma once
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace tenvora {

// The desktop's notification service, as the reminders use it. Tests use a fake.
class Notifier {
 public:
  virtual ~Notifier() = default;
  // False when no service answered.
  virtual bool show(std::int32_t id, const QString& title, const QString& body, const std::optional<QString>& payload) = 0;
  virtual void close(std::int32_t id) = 0;
  // Taps arrive with the payload the notification was shown with.
  std::function<void(const std::optional<QString>&)> onTap;
};

}  // namespace tenvora
