#pragma once
#include "core/foundation/BlocObserver.h"

namespace tenvora {

// Transitions become breadcrumbs "State Change: <holder>", errors captured exceptions.
class AppBlocObserver final : public BlocObserver {
 public:
  void onTransition(const std::string& blocType, const std::string& event, const std::string& nextState) override;
  void onError(const std::string& blocType, const std::string& error, const std::string& stackTrace) override;
};

}  // namespace tenvora
