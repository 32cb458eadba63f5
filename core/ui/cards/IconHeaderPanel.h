#pragma once
#include <QList>
#include <QWidget>

#include "core/ui/icons/UiIcon.h"
#include "core/ui/text/UiString.h"

namespace tenvora {

// A large icon over a centred title and subtitle, then the children. With a bottom area the
// content scrolls above a floating card that holds it.
class IconHeaderPanel : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    UiIcon icon{};
    UiString title{};
    UiString subtitle{};
    QList<QWidget*> children{};
    QWidget* bottomArea = nullptr;
    QWidget* topCard = nullptr;
    int bottomPadding = 8;
    int bottomOffset = 0;
  };

  explicit IconHeaderPanel(Options options, QWidget* parent = nullptr);
  QWidget* bottomBox() const { return bottomBox_; }

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  Options o_;
  QWidget* bottomBox_ = nullptr;
};

}  // namespace tenvora
