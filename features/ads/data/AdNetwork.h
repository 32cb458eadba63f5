#pragma once
#include <QCoroTask>

#include <string>

#include "core/foundation/Result.h"

namespace tenvora {

// The platform's ad network. This desktop has none: every load fails and nothing is ever shown
// by it, so each ad goes to the application's own views.
class AdNetwork {
 public:
  virtual ~AdNetwork() = default;
  // Loads an interstitial for the unit id; a handle id when loaded.
  virtual QCoro::Task<Result<int>> loadInterstitial(std::string unitId) = 0;
  virtual bool available() const = 0;
};

class DesktopAdNetwork final : public AdNetwork {
 public:
  QCoro::Task<Result<int>> loadInterstitial(std::string unitId) override;
  bool available() const override { return false; }
};

}  // namespace tenvora
