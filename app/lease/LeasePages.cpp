/*
 * Gathers what the lease screens need from the app's providers and registers their pages. Blocs
 * and the session come from the providers, while the clock, amount formatting, showcase flags and
 * document source are set only if the registry has them. The file picker is the one defined here,
 * which opens the platform's file window.
 */
#include "app/lease/LeasePages.h"

#include <QFileDialog>
#include <QPointer>

#include "app/providers/AppProviders.h"
#include "core/l10n/Translate.h"
#include "core/ui/tour/ShowcaseFlags.h"
#include "features/ads/presentation/ShowInterstitial.h"
#include "features/auth/domain/UserSession.h"
#include "features/lease/domain/ContractDocuments.h"
#include "features/lease/presentation/LeaseBloc.h"
#include "features/lease/presentation/LedgerBloc.h"
#include "features/lease/presentation/tab/RegisterLeasePages.h"
#include "features/property/presentation/PropertyBloc.h"
#include "features/settings/domain/CurrencyDisplayService.h"
#include "features/settings/domain/SettingsRepository.h"

namespace tenvora {

namespace {

class DialogContractPicker final : public ContractDocumentPicker {
 public:
  // A coroutine by signature only: it awaits nothing, and getOpenFileName returns once the window
  // is closed. Cancelling gives an empty path, passed on as no file.
  QCoro::Task<std::optional<QString>> pickFile(QWidget* context) override {
    QPointer<QWidget> screen(context);
    // The file window's title and filter name come from the text tables, as every title does.
    const QString path = QFileDialog::getOpenFileName(screen, translate("uploadContract"), QString(),
                                                      translate("contract") + QStringLiteral(" (*.pdf *.jpg *.jpeg *.png)"));
    if (path.isEmpty()) co_return std::nullopt;
    co_return path;
  }
};

}  // namespace

LeaseTabDeps leaseTabDeps(AppProviders& providers) {
  ServiceRegistry& registry = providers.registry();
  // The closures below keep this plain pointer, so the registry must outlive the dependencies
  // returned here.
  ServiceRegistry* r = &registry;
  LeaseTabDeps deps;
  deps.view.leaseBloc = providers.lazy<LeaseBloc>();
  deps.view.ledgerBloc = providers.lazy<LedgerBloc>();
  if (registry.isRegistered<Clock>()) deps.view.clock = registry.get<Clock>();
  if (registry.isRegistered<CurrencyDisplayService>())
    deps.view.formatAmount = [r](double amount, bool withSymbol) -> QCoro::Task<QString> {
      // The captured pointer is read before the first suspension, because captures belong to the
      // lambda and not to the coroutine's frame. After that only locals and by-value parameters
      // are used.
      auto service = r->get<CurrencyDisplayService>();
      co_return co_await service->formatAmount(amount, withSymbol);
    };
  deps.view.baseCurrencyCode = [r] {
    // Read on each call, so a changed setting shows the next time. A missing repository becomes a
    // failure, which ends in the same "ETB" default as a failed read.
    const auto repository = r->isRegistered<SettingsRepository>() ? r->get<SettingsRepository>() : nullptr;
    const auto settings = repository ? repository->getSettings() : Result<Settings>(Failure::cache("no settings"));
    return settings ? QString::fromStdString(settings.value().baseCurrencyCode) : QStringLiteral("ETB");
  };
  deps.propertyBloc = providers.lazy<PropertyBloc>();
  deps.session = providers.userSession();
  if (registry.isRegistered<ShowcaseFlags>()) deps.showcase = registry.get<ShowcaseFlags>();
  deps.documentPicker = std::make_shared<DialogContractPicker>();
  if (registry.isRegistered<ContractDocumentSource>()) deps.documents = registry.get<ContractDocumentSource>();
  deps.showInterstitial = showInterstitialAd;
  return deps;
}

void registerLeaseScreens(PageRegistry& pages, AppProviders& providers) {
  registerLeasePages(pages, leaseTabDeps(providers));
}

}  // namespace tenvora
