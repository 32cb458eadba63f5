/*
 * Declares the widget for one unit's ledger and the state it keeps between updates. The inputs and
 * the page services are held by value, and three subscriptions, for the ledger, the properties and
 * the logs, are kept as members. The view starts as loading, and the pointers to the child views
 * start null.
 */
#pragma once
#include <QPointer>
#include <QWidget>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/foundation/Broadcast.h"
#include "features/lease/presentation/LedgerBloc.h"
#include "features/payments/presentation/ledger/ContractHistoryPage.h"
#include "features/property/domain/PropertyModel.h"

class QStackedLayout;

namespace tenvora {

class LedgerEmptyView;
class LedgerErrorView;
class LoadingAnimation;
class PropertyLogBloc;

// One unit's ledger: loading, empty, error or its contract history, kept on screen under a progress bar
// while the unit reloads. A load of other units (or of all) never replaces what it shows.
class LedgerTab : public QWidget {
  Q_OBJECT
 public:
  enum class View { loading, empty, error, content };

  struct Inputs {
    std::string propertyId{};
    PropertyType propertyType = PropertyType::site;
    std::optional<std::string> initialContractIdToExpand{};
  };

  LedgerTab(Inputs inputs, LedgerPageServices services, QWidget* parent = nullptr);
  ~LedgerTab() override;

  View view() const { return view_; }
  ContractHistoryPage* page() const { return page_; }
  LedgerErrorView* errorView() const { return error_; }
  LedgerEmptyView* emptyView() const { return empty_; }
  // Empty until a loaded ledger has been kept. It is returned by reference, so copy it if it has
  // to outlast the tab.
  const std::optional<LedgerLoaded>& lastLoaded() const { return lastLoaded_; }
  // Not const, unlike the getters above, so a lookup is free to change members such as nameCache_.
  QString propertyNameFor(const std::string& propertyId);

 private:
  void onLedgerState(const LedgerState& state);
  void onPropertyState();
  void onLogState();
  std::vector<PropertyLogEntity> loadedLogs() const;
  void showView(View view);
  void showContent(const LedgerLoaded& loaded, bool refreshing);

  Inputs in_;
  LedgerPageServices s_;
  std::optional<LedgerLoaded> lastLoaded_;
  std::vector<PropertyModel> properties_;
  std::map<std::string, QString> nameCache_;
  bool focusApplied_ = false;
  View view_ = View::loading;
  QStackedLayout* stack_ = nullptr;
  LoadingAnimation* loading_ = nullptr;
  LedgerEmptyView* empty_ = nullptr;
  LedgerErrorView* error_ = nullptr;
  ContractHistoryPage* page_ = nullptr;
  // Declared last and so destroyed first, while the members above still exist.
  Subscription ledgerSubscription_, propertySubscription_, logSubscription_;
};

}  // namespace tenvora
