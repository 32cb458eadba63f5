#pragma once
#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "features/lease/presentation/LeaseViewServices.h"

class QWidget;

namespace tenvora {

class ContractDocumentPicker;
class ContractDocumentSource;
class PropertyBloc;
class ShowcaseFlags;
class UserSession;

// Everything the lease tab reads besides its unit, handed down by its page registration. Unset hooks mean
// the neighbouring feature is not in this build and its step is skipped (the interstitial is done at once).
struct LeaseTabDeps {
  LeaseViewServices view;
  std::function<std::shared_ptr<PropertyBloc>()> propertyBloc;
  std::shared_ptr<UserSession> session;
  std::shared_ptr<ShowcaseFlags> showcase;
  std::shared_ptr<ContractDocumentPicker> documentPicker;
  std::shared_ptr<ContractDocumentSource> documents;
  // Completes when an interstitial was shown and dismissed, or at once when none is due.
  std::function<QCoro::Task<>(QWidget* context)> showInterstitial;
  // The inviting landlord's name for a team member, when the application holds it.
  std::function<std::optional<QString>()> landlordName;
};

}  // namespace tenvora
