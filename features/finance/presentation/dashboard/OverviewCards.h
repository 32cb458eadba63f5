/*
 * Two dashboard cards that turn counts into a ring chart or a "no data" page. Callers push data in
 * through setState() or setTotals(), which pick the visible page and update the ring. The page and
 * ring pointers are non-owning, as Qt's parent widgets delete them.
 */
#pragma once
#include <QWidget>

#include "features/finance/presentation/summary/TotalSummaryBloc.h"
#include "features/reminders/domain/DashboardTotals.h"

class QStackedLayout;

namespace tenvora {

class OccupancyRing;
class TextView;

// The portfolio's composition: sites, buildings, floors, rooms and tenants around the number of units.
class PropertiesOverviewCard : public QWidget {
  Q_OBJECT
 public:
  explicit PropertiesOverviewCard(QWidget* parent = nullptr);
  void setState(const TotalSummaryState& state);
  bool isLoadingShown() const;
  bool isEmptyShown() const;
  OccupancyRing* ring() const { return ring_; }
  int units() const { return units_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QStackedLayout* stack_ = nullptr;
  QWidget* loading_ = nullptr;
  QWidget* empty_ = nullptr;
  QWidget* chart_ = nullptr;
  OccupancyRing* ring_ = nullptr;
  // Sites, buildings, floors and rooms added up, without tenants; a loading state leaves the
  // earlier total in place.
  int units_ = 0;
};

// How many rooms are leased, vacant or pending.
class RoomsOverviewCard : public QWidget {
  Q_OBJECT
 public:
  explicit RoomsOverviewCard(QWidget* parent = nullptr);
  void setTotals(const DashboardTotals& totals);
  bool isEmptyShown() const;
  OccupancyRing* ring() const { return ring_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QStackedLayout* stack_ = nullptr;
  QWidget* empty_ = nullptr;
  QWidget* chart_ = nullptr;
  OccupancyRing* ring_ = nullptr;
};

}  // namespace tenvora
