/*
 * Compares a widget snapshot with what QWidget::grab() gives for the same widget, pixel by pixel.
 * The widgets mix what could make the two differ: an unpainted half, a child with an opacity
 * effect, a styled button, and a widget that was never shown. Each case builds its tree on the
 * stack, takes the snapshot first and the grab second, and compares them as images.
 */
#include <gtest/gtest.h>

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/images/WidgetSnapshot.h"
#include "tests/core/ui/UiFixture.h"

namespace tenvora::test {
namespace {

// Half painted in a colour, half left to the window background, with a child on top.
class Patch : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(QRect(0, 0, width() / 2, height()), QColor(200, 40, 90));
  }
};

class WidgetSnapshotTest : public UiFixture {};

TEST_F(WidgetSnapshotTest, HoldsTheSamePixelsAsAGrab) {
  // One size is like a full page, the other tiny and odd, where halves and quarters get rounded
  // down.
  for (const QSize size : {QSize(1100, 760), QSize(37, 5)}) {
    Patch patch;
    auto* label = new QLabel("Ledger", &patch);
    label->move(size.width() / 2, 0);
    // A faded child and a kit button: what the pages' entrance effects and actions paint with.
    auto* faded = new QLabel("Faded", &patch);
    auto* fade = new QGraphicsOpacityEffect(faded);
    fade->setOpacity(0.4);
    faded->setGraphicsEffect(fade);
    faded->move(0, size.height() / 2);
    auto* button = new CraftedButton(CraftedButton::Options{.label = UiString::plain("Sign In")}, &patch);
    // The lower bounds keep the button paintable at the tiny size: for 37 by 5 the width is
    // max(18, 10) = 18 and the height max(2, 4) = 4.
    button->setGeometry(size.width() / 4, 0, std::max(size.width() / 2, 10), std::max(size.height() / 2, 4));
    patch.resize(size);
    show(patch);
    const QImage snapshot = widgetSnapshot(&patch).toImage();
    ASSERT_EQ(snapshot.size(), size);
    const QImage grabbed = patch.grab().toImage();
    EXPECT_EQ(snapshot, grabbed) << size.width();
    // The corner lies in the painted half and clear of all children, so it must hold the exact
    // fill colour; two equally blank images would pass the comparison above but fail here.
    EXPECT_EQ(snapshot.pixelColor(0, 0), QColor(200, 40, 90));
  }
}

TEST_F(WidgetSnapshotTest, AWidgetNotYetShownIsPicturedAsAGrabPicturesIt) {
  Patch patch;
  patch.resize(400, 300);
  auto* button = new CraftedButton(CraftedButton::Options{.label = UiString::plain("Sign In")}, &patch);
  button->setGeometry(100, 20, 200, 48);
  EXPECT_EQ(widgetSnapshot(&patch).toImage(), patch.grab().toImage());
}

TEST_F(WidgetSnapshotTest, ATranslucentChildIsPicturedAsAGrabPicturesIt) {
  QWidget window;
  window.resize(300, 200);
  auto* child = new Patch;
  child->setParent(&window);
  child->setGeometry(0, 0, 300, 200);
  auto* button = new CraftedButton(CraftedButton::Options{.label = UiString::plain("Sign In")}, child);
  button->setGeometry(20, 20, 200, 48);
  show(window);
  const QImage snapshot = widgetSnapshot(child).toImage();
  // The child paints only its left half, so the rest must stay transparent instead of taking on
  // the window's background.
  EXPECT_TRUE(snapshot.hasAlphaChannel());
  EXPECT_EQ(snapshot, child->grab().toImage());
}

TEST_F(WidgetSnapshotTest, AnEmptyWidgetGivesNoPicture) {
  QWidget empty;
  // One side of 0 is enough to make the widget empty, whatever the other side is.
  empty.resize(0, 10);
  EXPECT_TRUE(widgetSnapshot(&empty).isNull());
  EXPECT_TRUE(widgetSnapshot(nullptr).isNull());
}

}  // namespace
}  // namespace tenvora::test
