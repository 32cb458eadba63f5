#pragma once
#include <QMargins>
#include <QWidget>

#include <functional>

#include "core/ui/icons/UiIcon.h"
#include "core/ui/theme/ColorRef.h"
#include "core/ui/text/UiString.h"

namespace tenvora {

// A chip of an icon tab and a text (optionally "label: value"); the tab layout draws the chip
// background, the inline layout only the icon box and text.
class InfoChip : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    UiIcon icon{};
    UiString text{};
    UiString label{};
    ColorRef backgroundColor{};  // default the chip surface colour
    ColorRef textColor{};
    ColorRef iconColor{};  // default the text colour at 50 %
    ColorRef iconTint{};
    ColorRef borderColor{};
    bool emphasised = false;
    int iconSize = 16;
    qreal fontSize = 13;
    QMargins padding{};
    qreal leftRadius = 6;
    qreal rightRadius = 16;
    qreal gap = 0;
    bool tabLayout = true;
    int fontWeight = 600;
    QMargins textPadding{0, 4, 8, 3};
    std::function<void()> onTap{};
    bool multiLine = false;
    bool borderOnSides = true;  // border on left, top and right besides the bottom
  };

  explicit InfoChip(Options options, QWidget* parent = nullptr);
  QString text() const { return o_.text.text(); }
  QString shownLabel() const;  // "label:" or empty
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;

 private:
  QFont textFontFor() const;
  QFont labelFont() const;
  qreal boxWidth() const { return 6 + o_.iconSize; }
  qreal textLeft() const;
  QColor resolvedTextColor() const;
  Options o_;
};

}  // namespace tenvora
