#pragma once
#include <QWidget>

#include <functional>
#include <vector>

#include "features/finance/presentation/dashboard/PropertyChartSections.h"

namespace tenvora {

// A ring of sections around a hole, with count badges; the section under the pointer is enlarged.
class OccupancyRing : public QWidget {
  Q_OBJECT
 public:
  explicit OccupancyRing(QWidget* parent = nullptr);

  void setSlices(std::vector<ChartSlice> slices);
  // Painted in the hole while no section is touched.
  void setCentre(std::function<void(QPainter&, const QRectF&)> paintCentre);
  // Surface colour and shadow of the touched badge box.
  void setBadgeStyle(QColor background, double shadowAlpha);
  int touchedIndex() const { return touched_; }
  // The section at a point of the widget, or -1.
  int sectionAt(const QPointF& point) const;
  const std::vector<RingSection>& sections() const { return sections_; }

  QSize sizeHint() const override { return {280, 268}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void leaveEvent(QEvent*) override;

 private:
  void setTouched(int index);
  std::vector<std::pair<double, double>> angles() const;  // start and span in degrees, per section

  std::vector<ChartSlice> slices_;
  std::vector<RingSection> sections_;
  std::function<void(QPainter&, const QRectF&)> centre_;
  QColor badgeBackground_;
  double shadowAlpha_ = 0.2;
  int touched_ = -1;
};

}  // namespace tenvora
