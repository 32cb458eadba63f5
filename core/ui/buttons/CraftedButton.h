#pragma once
#include <QMargins>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/ui/icons/UiIcon.h"
#include "core/ui/text/UiString.h"
#include "core/ui/theme/ColorRef.h"
#include "core/ui/widgets/Shapes.h"

class QHBoxLayout;
class QSpacerItem;

namespace tenvora {

class EntranceAnimation;
class IconView;
class RotationEffect;
class SmallSpinner;
class TextView;

// The one button of every screen: label, up to two icons, loading and disabled states, filled or
// outlined. Colours left unset follow the theme.
class CraftedButton : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    UiString label{};
    std::function<void()> onPressed{};
    UiIcon icon{};
    QWidget* leading = nullptr;  // used instead of icon; the button takes ownership
    ColorRef iconColor{};
    int iconSize = 20;
    QMargins iconPadding{};
    UiIcon trailingIcon{};
    ColorRef trailingIconColor{};
    QWidget* trailing = nullptr;  // used instead of trailingIcon
    QWidget* content = nullptr;   // replaces icons, label and spinner
    ColorRef backgroundColor{};
    ColorRef borderColor{};
    ColorRef labelColor{};
    ColorRef foregroundColor{};
    ColorRef spinnerColor{};
    qreal fontSize = 13;
    int fontWeight = 600;
    Qt::Alignment alignment = Qt::AlignHCenter;
    std::optional<int> height{};
    bool fullWidth = false;
    QMargins padding{8, 6, 8, 6};
    qreal radius = 16;
    std::optional<CornerRadii> borderRadius{};
    bool outlined = false;
    bool elevated = false;
    bool transparent = false;
    bool isLoading = false;
    QWidget* loadingLabel = nullptr;
    bool disabled = false;
    bool keepColorsWhenDisabled = false;
    bool passive = false;
    bool rotateIconsOnTap = false;
    UiString tooltip{};
  };

  explicit CraftedButton(Options options, QWidget* parent = nullptr);
  ~CraftedButton() override;

  void setLoading(bool loading);
  void setDisabledState(bool disabled);
  void setLabel(UiString label);
  void setOnPressed(std::function<void()> onPressed);
  bool isLoading() const { return o_.isLoading; }
  bool isDisabledState() const { return o_.disabled; }
  // Takes taps: not loading and not disabled.
  bool isActive() const { return !o_.isLoading && !o_.disabled; }
  // Drawn filled: the look of a primary action.
  bool isFilled() const { return !o_.outlined && !o_.transparent && !o_.passive; }
  // What a tap does; nothing while loading or disabled.
  void press() { handleTap(); }

  // The resolved colours, as drawn.
  QColor fillColor() const;
  QColor borderPenColor() const;
  QColor labelPaintColor() const;
  QColor iconPaintColor() const;
  QColor trailingIconPaintColor() const;
  bool leadingTurned() const { return leadingTurned_; }
  bool trailingTurned() const { return trailingTurned_; }

  TextView* labelView() const { return label_; }
  SmallSpinner* spinner() const { return spinner_; }  // none until the button first loads
  IconView* iconView() const { return iconView_; }
  IconView* trailingIconView() const { return trailingIconView_; }
  EntranceAnimation* entrance() const { return entrance_; }

 Q_SIGNALS:
  void pressed();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void showEvent(QShowEvent*) override;

 private:
  void handleTap();
  void refresh();
  CornerRadii corners() const;
  QRectF shapeRect() const;

  Options o_;
  QHBoxLayout* row_ = nullptr;
  QSpacerItem* before_ = nullptr;
  QSpacerItem* after_ = nullptr;
  QWidget* leadingBox_ = nullptr;
  IconView* iconView_ = nullptr;
  QWidget* spinnerBox_ = nullptr;
  SmallSpinner* spinner_ = nullptr;
  QWidget* loadingLabelBox_ = nullptr;
  TextView* label_ = nullptr;
  IconView* trailingIconView_ = nullptr;
  EntranceAnimation* entrance_ = nullptr;
  RotationEffect* leadingTurnEffect_ = nullptr;
  QVariantAnimation fillAnimation_;
  QVariantAnimation leadingTurn_;
  QVariantAnimation trailingTurn_;
  QColor shownFill_;
  bool leadingTurned_ = false;
  bool trailingTurned_ = false;
  bool pressedInside_ = false;
  bool shownOnce_ = false;
};

}  // namespace tenvora
