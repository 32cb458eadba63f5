#pragma once
#include <QWidget>

#include <functional>
#include <memory>

#include "core/foundation/Broadcast.h"
#include "core/foundation/Enums.h"

class QHBoxLayout;

namespace tenvora {

class CatalogueFilterHolder;
class CraftedButton;
class TextController;
class AppSearchField;

// The catalogue's search row: type selector, field, clear-filters button, advanced filter button with its
// count, and the unresolved-expenses toggle.
class CatalogueSearchBar : public QWidget {
  Q_OBJECT
 public:
  CatalogueSearchBar(TextController* controller, std::shared_ptr<CatalogueFilterHolder> filters,
                     std::function<void()> runSearch, QWidget* parent = nullptr);

  void chooseType(PropertySearchType type);
  void openAdvancedFilters();
  void toggleUnresolved();
  void clearFilters();
  // What the bar shows now (tests).
  QString hint() const;
  bool showsClearFilters() const;
  QString filterBadge() const;  // empty while no filter is active
  QString unresolvedLabel() const;
  bool typeTextShown() const { return typeTextShown_; }

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  void rebuild();

  TextController* controller_;
  std::shared_ptr<CatalogueFilterHolder> filters_;
  std::function<void()> runSearch_;
  QHBoxLayout* row_ = nullptr;
  AppSearchField* field_ = nullptr;
  bool typeTextShown_ = false;
  Subscription subscription_;
  Subscription languageSubscription_;
};

// The text and hint key of a search type.
QString searchTypeKey(PropertySearchType type);
QString searchTypeHintKey(PropertySearchType type);

}  // namespace tenvora
