#pragma once
#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "core/ui/appbar/AppBarContext.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/text/UiString.h"

class QHBoxLayout;

namespace tenvora {

class RoundIconButton;

// The floating top bar of the main pages: centred title, the page's actions, and a menu or back
// control by where the page sits and by the session.
class MainAppBar : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    UiString title{};
    QWidget* titleView = nullptr;  // shown as it is instead of the text; the bar takes ownership
    UiIcon titleIcon{};
    int iconSize = 24;
    std::optional<QColor> iconColor{};
    std::vector<QWidget*> actions{};
    bool showMenuButton = false;
    bool isFirst = true;                 // the page's route is the first of its stack
    std::function<void()> openDrawer{};  // the enclosing page's side drawer
  };

  static constexpr int kMargin = 8;
  static constexpr int kBarHeight = 56;

  explicit MainAppBar(Options options, QWidget* parent = nullptr);

  // A page that changes width crosses between the menu button and none.
  void setShowMenuButton(bool show);
  AppBarLeading leading() const { return leading_; }
  RoundIconButton* menuButton() const { return menu_; }
  RoundIconButton* backButton() const { return back_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void rebuild();

  Options o_;
  AppBarLeading leading_;
  QHBoxLayout* leadingSlot_ = nullptr;
  RoundIconButton* menu_ = nullptr;
  RoundIconButton* back_ = nullptr;
};

// A round icon button on the page background colour.
class RoundIconButton : public QWidget {
  Q_OBJECT
 public:
  RoundIconButton(UiIcon icon, int iconSize, std::function<void()> onPressed, QWidget* parent = nullptr);
  void setDisabledLook(bool disabled);
  bool isDisabledLook() const { return disabled_; }
  void press();
  QSize sizeHint() const override { return {40, 40}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  UiIcon icon_;
  int iconSize_;
  std::function<void()> onPressed_;
  bool disabled_ = false;
};

}  // namespace tenvora
