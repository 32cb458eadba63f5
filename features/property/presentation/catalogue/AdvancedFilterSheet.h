#pragma once
#include <QWidget>

#include <memory>

#include "features/property/domain/AdvancedPropertyFilters.h"

class QVBoxLayout;

namespace tenvora {

class CatalogueFilterHolder;
class RangeSlider;

// The sheet that edits a working copy of the advanced filters; only "applyFilters" hands it to the holder.
class AdvancedFilterSheet : public QWidget {
  Q_OBJECT
 public:
  explicit AdvancedFilterSheet(std::shared_ptr<CatalogueFilterHolder> holder, QWidget* parent = nullptr);

  const AdvancedPropertyFilters& working() const { return working_; }
  // The controls' effects (the chips and buttons call the same).
  void tapType(const std::string& type);
  void tapStatus(const std::string& status);
  void tapDataConflict(const std::string& which);  // "doubleOccupied" or "orphanLease"
  void tapTasks(bool value);
  void setArea(double start, double end);
  void setBedrooms(double start, double end);
  void setBathrooms(double start, double end);
  void clearRange(const std::string& which);  // "propertyArea", "bedroomCount", "bathroomCount"
  void clearAll();
  void apply();
  bool showsClearAll() const;
  // The "start - end" line of a range section.
  QString rangeLine(const std::string& which) const;
  RangeSlider* slider(const std::string& which) const;

 private:
  void rebuild();
  void change(AdvancedPropertyFilters next);

  std::shared_ptr<CatalogueFilterHolder> holder_;
  AdvancedPropertyFilters working_;
  QVBoxLayout* body_ = nullptr;
  std::map<std::string, RangeSlider*> sliders_;
};

}  // namespace tenvora
