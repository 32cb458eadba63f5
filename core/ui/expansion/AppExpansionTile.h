#pragma once
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace tenvora {

class ExpandArrow;
class FlagNotifier;

// A section with a header and content that opens and closes; its open state can be shared through
// a FlagNotifier.
class AppExpansionTile : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    QWidget* title = nullptr;
    std::vector<QWidget*> subtitle{};
    QWidget* trailing = nullptr;
    std::vector<QWidget*> children{};
    std::vector<QWidget*> footer{};
    bool initiallyExpanded = false;
    FlagNotifier* controller = nullptr;  // stays the caller's
    std::function<void(bool)> onExpansionChanged{};
    bool expandable = true;
    bool hideToggle = false;
    bool tapWholeTile = false;
    QMargins headerPadding{8, 8, 8, 8};
    QMargins childrenPadding{};
    QMargins footerPadding{};
  };

  explicit AppExpansionTile(Options options, QWidget* parent = nullptr);
  ~AppExpansionTile() override;

  bool expanded() const { return expanded_; }
  bool showsArrow() const { return arrow_ != nullptr; }
  // A tap on the header (or on the whole tile with tapWholeTile).
  void tap();
  void toggle();
  void setController(FlagNotifier* controller);

 protected:
  void mouseReleaseEvent(QMouseEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void followController(bool flag);
  void applyExpanded(bool animate);

  Options o_;
  bool expanded_;
  QPointer<FlagNotifier> controller_;
  QMetaObject::Connection controllerConnection_;
  QWidget* header_ = nullptr;
  QWidget* content_ = nullptr;
  ExpandArrow* arrow_ = nullptr;
};

}  // namespace tenvora
