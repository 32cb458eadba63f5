#pragma once
#include <QVariantAnimation>

#include <functional>

#include "core/ui/theme/ColorRef.h"
#include "core/ui/widgets/SurfaceBox.h"
#include "core/calendar/format/AmountFieldText.h"
#include "features/lease/presentation/AmountFormatter.h"

namespace tenvora {

class IconView;
class TextView;

// One choice of the adjustment sheet: a title, the amount as money text and a subtitle view, framed
// by its accent colour while selected. The whole card takes the tap.
class AdjustmentOptionCard : public SurfaceBox {
  Q_OBJECT
 public:
  static constexpr int kSelectionMs = 200;
  static constexpr int kCheckFadeMs = 150;

  struct Options {
    QString title;
    double amount = 0.0;
    QWidget* subtitle = nullptr;  // the card takes ownership
    bool selected = false;
    ColorRef accentColor{};
    std::function<void()> onTap{};
    AmountFormatter formatAmount{};  // none: the amount shows as "---"
  };

  explicit AdjustmentOptionCard(Options options, QWidget* parent = nullptr);

  void setSelected(bool selected);
  bool isSelected() const { return o_.selected; }
  QString amountText() const;
  QColor subtitleColor() const;
  TextView* titleView() const { return title_; }
  double checkOpacity() const { return check_.currentValue().toDouble(); }

 private:
  void recolor();
  QColor accent() const;

  Options o_;
  TextView* title_ = nullptr;
  TextView* amount_ = nullptr;
  IconView* checkIcon_ = nullptr;
  QVariantAnimation selection_;
  QVariantAnimation check_;
};

}  // namespace tenvora
