#pragma once
#include <QList>
#include <QMargins>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/ui/icons/UiIcon.h"
#include "core/ui/text/UiString.h"
#include "core/ui/theme/ColorRef.h"

namespace tenvora {

class SurfaceBox;
class TextView;

// The most used card: an optional titled header with trailing views, a body and an action row,
// or a list of titled sections. Limited in width and centred (1200 from medium windows on,
// 600 on narrow ones).
class SectionCard : public QWidget {
  Q_OBJECT
 public:
  struct Section {
    UiString title{};
    UiIcon icon{};
    QList<QWidget*> children{};
  };
  struct Options {
    UiString title{};
    UiIcon icon{};
    std::function<void()> onTap{};
    bool showDivider = false;
    QList<QWidget*> headerTrailing{};
    QList<QWidget*> actionRow{};
    QList<QWidget*> body{};
    QList<Section> sections{};  // when not empty it replaces header and body
    QMargins headerPadding{16, 16, 16, 8};
    QMargins bodyPadding{0, 0, 0, 0};
    ColorRef backgroundColor{};  // default the card surface colour
    ColorRef titleColor{};       // default the text colour
    qreal radius = 20;
  };

  explicit SectionCard(Options options, QWidget* parent = nullptr);

  bool hasHeader() const { return header_ != nullptr; }
  bool hasDivider() const { return divider_ != nullptr; }
  SurfaceBox* surface() const { return surface_; }
  // The card's width limit for a window width.
  static int widthLimit(int windowWidth);

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  QWidget* headerRow(const UiString& title, const UiIcon& icon, const QList<QWidget*>& trailing, QWidget* parent);
  Options o_;
  SurfaceBox* surface_ = nullptr;
  QWidget* header_ = nullptr;
  QWidget* divider_ = nullptr;
};

}  // namespace tenvora
