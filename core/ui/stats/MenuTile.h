#pragma once
#include <QWidget>

#include <functional>

#include "core/ui/icons/UiIcon.h"
#include "core/ui/text/UiString.h"

namespace tenvora {

class LoadingAnimation;

// One row of a navigation menu: an icon box, a title and, while hovered, a chevron; or the
// loading animation in place of the icon box.
class MenuTile : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    UiIcon icon{};
    UiIcon activeIcon{};  // shown while hovered
    UiString title{};
    UiString tooltip{};
    QWidget* trailing = nullptr;  // replaces the hover chevron; the tile takes ownership
    std::function<void()> onTap{};
    bool enabled = true;
    bool isLoading = false;
  };

  explicit MenuTile(Options options, QWidget* parent = nullptr);

  bool hovered() const { return hovered_; }
  void setLoading(bool loading);
  void setTileEnabled(bool enabled);
  // What is drawn at the moment.
  QColor contentColor() const;
  QColor iconBoxColor() const;
  UiIcon shownIcon() const;
  int titleWeight() const;
  bool showsChevron() const;
  // The title as drawn: cut with an ellipsis where the row leaves it too little room.
  QString shownTitle() const;
  LoadingAnimation* loadingAnimation() const { return loading_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  bool event(QEvent*) override;

 private:
  void placeChildren();
  QRectF rowRect() const;
  QRectF iconBoxRect() const;
  QRectF titleRect() const;
  Options o_;
  LoadingAnimation* loading_ = nullptr;
  bool hovered_ = false;
};

}  // namespace tenvora
