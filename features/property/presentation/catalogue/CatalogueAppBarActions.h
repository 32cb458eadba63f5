#pragma once
#include <QWidget>

#include <functional>
#include <optional>

#include "core/foundation/Enums.h"

namespace tenvora {

class PopupActionMenu;
class RoundIconButton;

// Backup, Fetch and (landlords) Team Management: one three-dot menu below 600 px, icon buttons from 600.
// While busy every action is disabled.
class CatalogueAppBarActions : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    bool isBusy = false;
    std::optional<UserRole> role{};
    bool narrow = false;
    std::function<void()> onBackup{};
    std::function<void()> onFetch{};
    std::function<void()> onTeamManagement{};
  };
  explicit CatalogueAppBarActions(Options options, QWidget* parent = nullptr);

  // Runs the action of a value ("Backup", "Fetch", "Team Management") as a tap would; false when it is
  // not offered or disabled.
  bool trigger(const QString& value);
  QStringList values() const;
  bool isNarrow() const { return o_.narrow; }
  // The menu button of the narrow layout, anchor of the tour's first step.
  PopupActionMenu* menu() const { return menu_; }

 private:
  Options o_;
  PopupActionMenu* menu_ = nullptr;
};

}  // namespace tenvora
