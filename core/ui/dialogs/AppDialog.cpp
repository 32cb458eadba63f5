/*
 * Builds, sizes and paints a message dialog, and shows a dialog widget on a modal route. The
 * constructor fills the shared header, then adds either a cancel and confirm pair or the caller's
 * own buttons in a box that chooses between one row and a stack. Colours that depend on the theme
 * go to the views as functions, not as values. showAppDialog works on the finished widget: it
 * looks for a filled button to bind to Return, then runs the route and hands back its result.
 */
#include "core/ui/dialogs/AppDialog.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dialogs/DialogCard.h"
#include "core/ui/keyboard/DefaultAction.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/text/TextView.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {
namespace {
constexpr int kActionsMinWidth = 120;
constexpr int kActionGap = 8;

// Custom actions: one row when each button gets at least the minimum width, else one per line.
class ActionsBox : public QWidget {
 public:
  explicit ActionsBox(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  }
  // Adding a button does not place it; its geometry is set at the box's next resize, so buttons go
  // in before the dialog is laid out.
  void add(CraftedButton* button) {
    button->setParent(this);
    buttons_.append(button);
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return arrange(width, false); }
  QSize sizeHint() const override { return {300, heightForWidth(300)}; }
  // Width of each button at the given outer width, and whether they share one row.
  static std::pair<qreal, bool> perButton(int inner, int n) {
    // Three buttons in a box 520 wide get (496 - 16) / 3 = 160 each and share a row; four get (496
    // - 24) / 4 = 118 and are stacked. n must not be 0, which arrange rules out first.
    const qreal each = (inner - kActionGap * (n - 1)) / qreal(n);
    return {each, each >= kActionsMinWidth};
  }

 protected:
  void resizeEvent(QResizeEvent*) override { arrange(width(), true); }

 private:
  // Measures and places with the same arithmetic, so the height promised to the layout matches
  // what the buttons take; with apply false nothing moves. Returns the height including padding,
  // or 0 without buttons.
  int arrange(int width, bool apply) const {
    const int n = int(buttons_.size());
    if (n == 0) return 0;
    const QMargins pad(12, 8, 12, 12);
    const int inner = width - pad.left() - pad.right();
    const auto [each, oneRow] = perButton(inner, n);
    int y = pad.top();
    int rowHeight = 0;
    // The tallest button sets the height of all, so a row stays level.
    for (auto* b : buttons_) rowHeight = std::max(rowHeight, b->sizeHint().height());
    for (int i = 0; i < n; ++i) {
      if (oneRow) {
        // Positions stay fractional until this rounding, so errors do not add up across the row.
        if (apply)
          buttons_[i]->setGeometry(QRectF(pad.left() + i * (each + kActionGap), y, each, rowHeight).toRect());
      } else {
        if (apply) buttons_[i]->setGeometry(pad.left(), y, inner, rowHeight);
        // The gap goes between buttons, not after the last: three of height 40 give 8 + 136 + 12 =
        // 156 in total.
        y += rowHeight + (i + 1 < n ? kActionGap : 0);
      }
    }
    return (oneRow ? y + rowHeight : y) + pad.bottom();
  }
  QList<CraftedButton*> buttons_;
};
}  // namespace

// Everything below reads o_, since options has been moved from. The lambdas that capture this go
// to child widgets, which are destroyed along with the dialog.
AppDialog::AppDialog(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
  const auto layout = buildDialogLayout(this, o_.icon, [this] { return accent(); }, 8);
  auto* column = layout.column;
  auto* header = layout.header;
  auto* texts = layout.texts;
  layout.title->setUiText(o_.title);
  message_ = new TextView(QString(), appFont(14), [] { return theme().onSurfaceVariant; }, header);
  message_->setWordWrap(true);
  message_->setUiText(o_.message);
  texts->addWidget(message_);
  if (o_.note) {
    auto* note = new TextView({}, appFont(12), [] { return withOpacity(theme().onSurfaceVariant, 0.7); }, header);
    note->setUiText(*o_.note);
    note->setWordWrap(true);
    texts->addWidget(note);
  }

  // No list means the default pair; a list that is present but empty means no buttons at all. With
  // a list, confirmButton() and cancelButton() stay null, so closeWithYesOrNo needs a dialog built
  // without one.
  if (!o_.actions) {
    auto* buttons = new QWidget(this);
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(8, 8, 8, 8);
    buttonRow->setSpacing(8);
    QPointer<AppDialog> self(this);
    cancel_ = new CraftedButton({.label = o_.cancelLabel,
                                 .onPressed =
                                     [self] {
                                       if (!self) return;
                                       if (self->o_.onCancel) self->o_.onCancel();
                                       else closeTopRoute(self);
                                     },
                                 .borderColor = [] { return withOpacity(theme().onSurface, 0.08); },
                                 .labelColor = [] { return theme().onSurface; },
                                 .fontWeight = 600,
                                 .fullWidth = true,
                                 .padding = QMargins(10, 10, 10, 10),
                                 .radius = 24,
                                 .outlined = true});
    confirm_ = new CraftedButton({.label = o_.confirmLabel,
                                  .onPressed =
                                      [self] {
                                        // Without onConfirm a press does nothing and the dialog
                                        // stays open.
                                        if (self && self->o_.onConfirm) self->o_.onConfirm();
                                      },
                                  .icon = o_.icon,
                                  .iconColor = [] { return theme().onPrimary; },
                                  .backgroundColor = [this] { return accent(); },
                                  .labelColor = [] { return theme().onPrimary; },
                                  .fontWeight = 700,
                                  .fullWidth = true,
                                  .padding = QMargins(10, 10, 10, 10),
                                  .radius = 24});
    buttonRow->addWidget(cancel_, 1);
    buttonRow->addWidget(confirm_, 1);
    // Registered for the default pair alone; a custom list registers no cancel action here.
    setCancelAction(this, cancel_);
    column->addWidget(buttons);
  } else {
    auto* box = new ActionsBox(this);
    for (const DialogAction& action : *o_.actions) {
      CraftedButton::Options b{.label = action.label, .onPressed = action.onPressed, .icon = action.icon};
      b.fontWeight = action.isPrimary ? 700 : 600;
      b.padding = QMargins(12, 12, 12, 12);
      b.radius = 24;
      b.outlined = !action.isPrimary;
      // Several actions may be primary and get the filled look, but then Return is bound to none
      // of them.
      if (action.isPrimary) {
        b.backgroundColor = [this] { return accent(); };
        b.labelColor = b.iconColor = [] { return theme().onPrimary; };
      } else {
        b.borderColor = [] { return withOpacity(theme().onSurface, 0.08); };
        b.labelColor = [] { return theme().onSurface; };
        b.iconColor = [this] { return accent(); };
      }
      auto* button = new CraftedButton(b);
      box->add(button);
      actionButtons_.append(button);
    }
    actionsBox_ = box;
    column->addWidget(box);
  }
}

// An explicit accent wins over the gradient here, while bandColors() prefers the gradient. With a
// red accent and a gradient from blue to green, the icon and the confirm button are red and the
// band runs from blue to green.
QColor AppDialog::accent() const {
  if (o_.accentColor) return *o_.accentColor;
  if (!o_.gradientColors.isEmpty()) return o_.gradientColors.first();
  return theme().primary;
}

QList<QColor> AppDialog::bandColors() const {
  if (!o_.gradientColors.isEmpty()) return o_.gradientColors;
  // A single colour becomes a fade from 95 % to 75 % opacity. The returned list is never empty,
  // which the gradient in paintDialogCard relies on.
  const QColor base = o_.accentColor.value_or(theme().primary);
  return {withOpacity(base, 0.95), withOpacity(base, 0.75)};
}

int AppDialog::heightForWidth(int width) const { return layout()->heightForWidth(width); }

QSize AppDialog::sizeHint() const {
  // The shadow room is part of the widget, so the hint is 520 + 2 * 24 = 568 wide.
  const int width = kDialogMaxWidth + 2 * kDialogShadowRoom;
  return {width, heightForWidth(width)};
}

void AppDialog::resizeEvent(QResizeEvent* e) { QWidget::resizeEvent(e); }

void AppDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRectF card = QRectF(rect()).adjusted(kDialogShadowRoom, kDialogShadowRoom, -kDialogShadowRoom,
                                              -kDialogShadowRoom);
  paintDialogCard(p, card, bandColors());
}

namespace {

// Return in a dialog's field submits its one primary action (its one filled button), as in every form.
void bindReturnToPrimaryAction(QWidget* dialog) {
  // A default action that the dialog has already set is kept.
  if (!dialog || hasDefaultAction(dialog)) return;
  CraftedButton* primary = nullptr;
  // The search includes nested widgets and runs before the dialog is shown, so buttons added later
  // are not considered.
  for (CraftedButton* button : dialog->findChildren<CraftedButton*>()) {
    if (!button->isFilled()) continue;
    if (primary) return;  // more than one: no single action to take
    primary = button;
  }
  if (primary) setDefaultAction(dialog, primary);
}

}  // namespace

QCoro::Task<std::optional<QVariant>> showAppDialog(QWidget* context, QWidget* dialog, DialogRouteOptions options) {
  bindReturnToPrimaryAction(dialog);
  QWidget* window = context ? context->window() : nullptr;
  // The route counts the shadow room as content, so the inset is reduced by it: 24 - 24 = 0 still
  // leaves the visible card 24 from the window edge.
  auto* route = new ModalRoute(window, dialog,
                               {.placement = ModalRoute::Placement::centre,
                                .dismissible = options.dismissible,
                                .closesOnEscape = options.closesOnEscape,
                                .blurBackdrop = true,
                                .maxContentWidth = kDialogMaxWidth + 2 * kDialogShadowRoom,
                                .edgeInset = kDialogEdgeInset - kDialogShadowRoom});
  co_return co_await runRoute(route);
}

}  // namespace tenvora
