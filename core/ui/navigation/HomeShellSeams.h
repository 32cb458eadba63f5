#pragma once
#include <QColor>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/foundation/Broadcast.h"
#include "core/foundation/Enums.h"
#include "core/ui/icons/UiIcon.h"

namespace tenvora {

// The add-property action of the home shell, filled by the catalogue. Unset members mean the
// feature is not in this build: the add button then opens nothing.
struct PropertyAddSeam {
  // The last crumb of the catalogue's breadcrumb trail, as the add action reads it.
  struct TrailEnd {
    QString routePath;      // "/home": the root
    QVariantMap arguments;  // "propertyType" (its name) and "parentId", as texts
  };
  // The trail's last crumb; none while the trail is empty. It decides the parent and the child type.
  std::function<std::optional<TrailEnd>()> trailEnd;
  // Calls back after every change of the trail, until the subscription ends.
  std::function<Subscription(std::function<void()>)> onTrailChanged;
  // The sheet's content for adding a property of childType under parentId (none: at the root).
  std::function<QWidget*(std::optional<std::string> parentId, PropertyType childType)> chooser;
  // The colour of a property type; unset: the theme's primary colour.
  std::function<QColor(PropertyType)> typeColor;
  // Calls back on every creation start (parentId, type); the shell then pushes "/tabview".
  std::function<Subscription(std::function<void(std::optional<std::string>, PropertyType)>)> onCreationStarted;
};

// What the shell reloads when the user comes back to it, filled by the features that own the data.
struct DashboardRefreshSeam {
  enum class Reload { ledger = 0, leases = 1, totalCounts = 2 };  // the order they are sent in

  // The property list is loaded.
  std::function<bool()> propertiesLoaded;
  // Starts loading the properties (no remote refresh).
  std::function<void()> fetchProperties;
  // Calls back once, on the next loaded or failed property state.
  std::function<Subscription(std::function<void()>)> onPropertiesSettled;
  // Whether the reloads would answer what they answered last: what they loaded is still held and nothing was
  // written since they were sent. Unset: they are always sent.
  std::function<bool()> reloadsCurrent;

  void setReload(Reload kind, std::function<void()> send) { reloads_[int(kind)] = std::move(send); }
  bool hasReload(Reload kind) const { return static_cast<bool>(reloads_[int(kind)]); }
  // Sends the reloads that are set, in their order.
  void sendReloads() const {
    for (const auto& send : reloads_)
      if (send) send();
  }

 private:
  std::function<void()> reloads_[3];
};

// One entry of the shell's account menu (name, e-mail, sign-out, then these).
struct AccountMenuEntry {
  QString key;    // its text key
  UiIcon icon{};
  std::function<void(QWidget* context)> onSelected;
};

struct HomeShellSeams {
  // The banner card's content (50 high); unset: no banner card.
  std::function<QWidget*()> bannerSlot;
  PropertyAddSeam propertyAdd;
  DashboardRefreshSeam dashboardRefresh;

  // Entries of the interim account menu, in the order added.
  void addAccountEntry(AccountMenuEntry entry) { accountEntries_.push_back(std::move(entry)); }
  const std::vector<AccountMenuEntry>& accountEntries() const { return accountEntries_; }

 private:
  std::vector<AccountMenuEntry> accountEntries_;
};

}  // namespace tenvora
