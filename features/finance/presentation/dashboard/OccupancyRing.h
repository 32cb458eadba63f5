#pragma once
#include <QVariantAnimation>
#include <QWidget>

#include <chrono>

#include <functional>
#include <vector>

#include "features/finance/presentation/dashboard/PropertyChartSections.h"

namespace tenvora {

inline constexpr std::chrono::milliseconds kRingSectionChange{150};
inline constexpr std::chrono::milliseconds kRingCentreFade{200};

// A ring of sections around a hole, with count badges; the section under the pointer is enlarged.
// A change of the sections moves from the drawn look to the new one; the centre fades out while a
// section is touched.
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
  // What is drawn now: on the way from the earlier sections to sections().
  std::vector<RingSection> shownSections() const;
  qreal centreOpacity() const { return centreFade_.currentValue().toReal(); }
  QVariantAnimation* sectionChange() { return &change_; }
  QVariantAnimation* centreFade() { return &centreFade_; }

  QSize sizeHint() const override { return {280, 268}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void leaveEvent(QEvent*) override;

 private:
  void setTouched(int index);
  void changeTo(std::vector<RingSection> sections);
  // Start and span in degrees, per section.
  static std::vector<std::pair<double, double>> angles(const std::vector<RingSection>& sections);

  std::vector<ChartSlice> slices_;
  std::vector<RingSection> sections_;
  std::vector<RingSection> from_;
  QVariantAnimation change_;
  QVariantAnimation centreFade_;
  std::function<void(QPainter&, const QRectF&)> centre_;
  QColor badgeBackground_;
  double shadowAlpha_ = 0.2;
  int touched_ = -1;
};

}  // namespace tenvora
