#pragma once
#include <QCoroTask>
#include <QWidget>

#include <memory>

#include "features/version/domain/CheckAppVersionUseCase.h"

namespace tenvora {

// The update offer after a sign-in: runs the check and, for an optional or forced update, shows
// the update dialog over the context's window. Stops when the context goes away meanwhile.
class InAppUpdateChecker {
 public:
  explicit InAppUpdateChecker(std::shared_ptr<CheckAppVersionUseCase> check) : check_(std::move(check)) {}
  QCoro::Task<> check(QWidget* context);

 private:
  std::shared_ptr<CheckAppVersionUseCase> check_;
};

}  // namespace tenvora
