#pragma once
#include <QList>
#include <QPoint>
#include <QWidget>

#include <functional>

#include "core/ui/icons/UiIcon.h"
#include "core/ui/theme/ColorRef.h"
#include "core/ui/text/UiString.h"

class QMenu;

namespace tenvora {

// One entry of an action menu: the value handed to onSelected, and its look.
struct PopupMenuEntry {
  QString value;
  UiString label;
  UiIcon icon{};
  ColorRef accentColor{};
  bool dividerBefore = false;
  // A disabled entry is shown muted and takes no hover, click or key.
  bool enabled = true;
};

// The content of a menu entry: an icon box (muted fill) and the label.
class MenuIconButton : public QWidget {
  Q_OBJECT
 public:
  static constexpr qreal kDisabledOpacity = 0.38;
  MenuIconButton(UiIcon icon, ColorRef accent, const UiString& label, QWidget* parent = nullptr, bool enabled = true);
  void setOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }

 protected:
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  std::function<void()> onTap_;
};

// A rounded three-dot button that opens a menu of entries above itself.
class PopupActionMenu : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    UiIcon icon = icons::moreVertical();
    int size = 18;
    QList<PopupMenuEntry> entries{};
    std::function<void(const QString&)> onSelected{};
    ColorRef backgroundColor{};  // default the card surface colour
  };

  explicit PopupActionMenu(Options options, QWidget* parent = nullptr);
  ~PopupActionMenu() override;

  // Where the menu opens: its estimated height above the button's top, clamped into the window.
  static QPoint menuPosition(QPoint buttonTopLeft, int overlayHeight, int entryCount);
  // Opens the menu and waits for the choice.
  void openMenu();
  QMenu* lastMenu() const { return menu_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  Options o_;
  QMenu* menu_ = nullptr;
};

}  // namespace tenvora
