#pragma once
#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tenvora {

class Clock;
class DataRepository;
class LedgerBloc;
class PropertyBloc;
class TotalSummaryBloc;
class VisibleProperties;

// What the dashboard reads, handed down by its registration. The money text and the rate come from the
// composition root, which knows the settings.
struct DashboardDeps {
  std::function<std::shared_ptr<PropertyBloc>()> propertyBloc;
  std::function<std::shared_ptr<LedgerBloc>()> ledgerBloc;
  std::function<std::shared_ptr<TotalSummaryBloc>()> totalSummaryBloc;
  std::shared_ptr<DataRepository> data;
  std::shared_ptr<const VisibleProperties> visible;  // whose expense logs are read
  std::shared_ptr<Clock> clock;
  // The base-currency amount as money text in the display currency; "---" when it cannot be converted.
  std::function<QCoro::Task<QString>(double)> formatAmount;
  // Display-currency units per base unit; none when no rate is known.
  std::function<QCoro::Task<std::optional<double>>()> displayRate;
  // Opens the side drawer; the button shows on narrow screens while hasDrawer says there is one.
  std::function<void(QWidget* page)> openDrawer;
  std::function<bool()> hasDrawer;
};

}  // namespace tenvora
