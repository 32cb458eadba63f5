#pragma once
#include <QMargins>
#include <QWidget>

#include <optional>

#include "core/ui/icons/UiIcon.h"
#include "core/ui/theme/ColorRef.h"
#include "core/ui/text/UiString.h"

namespace tenvora {

// A small rounded label box: an optional icon and a text.
class RoundedContainer : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    UiString text{};
    ColorRef backgroundColor{};  // default the muted fill
    ColorRef textColor{};        // default the text colour
    qreal fontSize = 12;
    int fontWeight = 500;
    UiIcon icon{};
    std::optional<qreal> iconSize{};  // default font size + 4
    qreal radius = 12;
    QMargins padding{8, 4, 8, 4};
  };

  explicit RoundedContainer(Options options, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  qreal iconSize() const { return o_.iconSize.value_or(o_.fontSize + 4); }
  Options o_;
};

}  // namespace tenvora
