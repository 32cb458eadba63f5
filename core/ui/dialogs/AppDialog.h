#pragma once
#include <QColor>
#include <QList>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

#include "core/ui/dialogs/DialogAction.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/text/UiString.h"

namespace tenvora {

class CraftedButton;
class TextView;

inline constexpr int kDialogMaxWidth = 520;
inline constexpr int kDialogEdgeInset = 24;

// The one dialog look: a card with a coloured band, an icon in a tinted circle, title, message,
// optional note and a row of buttons. Confirm only runs onConfirm (which closes the dialog when
// it wants to); cancel runs onCancel, or closes the dialog without a result.
class AppDialog : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    UiString title{};
    UiString message{};
    std::optional<UiString> note{};
    UiString confirmLabel{};
    UiString cancelLabel{};
    std::optional<QColor> accentColor{};
    QList<QColor> gradientColors{};
    std::function<void()> onConfirm{};
    std::function<void()> onCancel{};
    UiIcon icon{};
    std::optional<QList<DialogAction>> actions{};
  };

  explicit AppDialog(Options options, QWidget* parent = nullptr);

  QColor accent() const;
  QList<QColor> bandColors() const;
  CraftedButton* confirmButton() const { return confirm_; }
  CraftedButton* cancelButton() const { return cancel_; }
  const QList<CraftedButton*>& actionButtons() const { return actionButtons_; }
  TextView* messageView() const { return message_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void layoutActions(int width);

  Options o_;
  QWidget* actionsBox_ = nullptr;
  CraftedButton* confirm_ = nullptr;
  CraftedButton* cancel_ = nullptr;
  QList<CraftedButton*> actionButtons_;
  TextView* message_ = nullptr;
};

struct DialogRouteOptions {
  bool dismissible = true;     // a tap outside closes it without a result
  bool closesOnEscape = true;  // Escape, the back key, closes it without a result
};

// Shows the dialog over the context's window; completes with the value it was closed with
// (closeTopRoute with a result), none otherwise.
QCoro::Task<std::optional<QVariant>> showAppDialog(QWidget* context, QWidget* dialog, DialogRouteOptions options = {});

}  // namespace tenvora
