#pragma once
#include <memory>
#include <string>

namespace tenvora {

// Global observer of state holders. A holder keeps the observer installed when it was created.
class BlocObserver {
 public:
  virtual ~BlocObserver() = default;
  virtual void onTransition(const std::string& blocType, const std::string& event, const std::string& nextState) {
    (void)blocType, (void)event, (void)nextState;
  }
  virtual void onError(const std::string& blocType, const std::string& error, const std::string& stackTrace) {
    (void)blocType, (void)error, (void)stackTrace;
  }
};

void setBlocObserver(std::shared_ptr<BlocObserver> observer);
// The installed observer; the default one does nothing.
std::shared_ptr<BlocObserver> blocObserver();

}  // namespace tenvora
