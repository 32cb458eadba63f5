#include <QPainter>
#include <gtest/gtest.h>

#include "core/ui/widgets/BackdropBlur.h"
#include "tests/core/ui/UiFixture.h"

namespace tenvora {
namespace {

// Red on the left half, blue on the right.
class Halves : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(QRect(0, 0, width() / 2, height()), Qt::red);
    p.fillRect(QRect(width() / 2, 0, width() - width() / 2, height()), Qt::blue);
  }
};

class Solid : public QWidget {
 public:
  Solid(QColor color, QWidget* parent) : QWidget(parent), color_(color) {}

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color_); }

 private:
  QColor color_;
};

using BackdropBlurTest = test::UiFixture;

TEST_F(BackdropBlurTest, BlursOnlyWhatLiesBeneathIt) {
  QWidget parent;
  parent.resize(200, 100);
  auto* picture = new Halves(&parent);
  picture->setGeometry(parent.rect());
  auto* panel = new BackdropBlur({.blurRadius = 16}, &parent);
  panel->setGeometry(60, 20, 80, 60);
  auto* above = new Solid(Qt::green, &parent);  // stacked over the panel: not part of its backdrop
  above->setGeometry(60, 20, 20, 20);
  show(parent);
  const QImage backdrop = panel->blurredBackdrop();
  ASSERT_FALSE(backdrop.isNull());
  const QColor edge = backdrop.pixelColor(0, 30);                                   // red side
  const QColor middle = backdrop.pixelColor(backdrop.width() / 2, backdrop.height() / 2);  // the seam
  EXPECT_GT(edge.red(), 150);
  EXPECT_GT(middle.red(), 40);
  EXPECT_GT(middle.blue(), 40);  // the two halves run into each other
  EXPECT_LT(backdrop.pixelColor(5, 5).green(), 60);
}

}  // namespace
}  // namespace tenvora
