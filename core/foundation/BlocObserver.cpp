/*
 * Keeps the process-wide observer in a function-local static that is never null: installing null
 * puts the do-nothing base observer back.
 */
#include "core/foundation/BlocObserver.h"

namespace tenvora {
namespace {
std::shared_ptr<BlocObserver>& slot() {
  static std::shared_ptr<BlocObserver> observer = std::make_shared<BlocObserver>();
  return observer;
}
}  // namespace

void setBlocObserver(std::shared_ptr<BlocObserver> observer) {
  slot() = observer ? std::move(observer) : std::make_shared<BlocObserver>();
}

std::shared_ptr<BlocObserver> blocObserver() { return slot(); }

}  // namespace tenvora
