/*
 * Builds a dialog with a multi-line field and a cancel and send pair on the shared dialog frame.
 * The field starts with the controller's text and writes each edit back to it; nothing here
 * carries later controller changes into the field. The message leaves through the onSend callback
 * and not as the route's result, so closing by Send or by Cancel passes no value to whoever awaits
 * the dialog.
 */
#include "core/ui/dialogs/SendMessageDialog.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/keyboard/DefaultAction.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/dialogs/DialogCard.h"
#include "core/ui/fields/TextController.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/CssColor.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/text/TextRefresh.h"

namespace tenvora {
namespace {
// Applies to the height of the field alone; the spacing of the text inside is not changed.
constexpr qreal kMessageLineHeight = 1.4;
}  // namespace

SendMessageDialog::SendMessageDialog(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
  const auto layout = buildDialogLayout(this, o_.icon, [] { return theme().primary; }, 14);
  auto* column = layout.column;
  auto* header = layout.header;
  auto* texts = layout.texts;
  layout.title->setUiText(o_.title);

  editor_ = new QPlainTextEdit(header);
  applyOnTextRefresh(editor_, [this] { editor_->setPlaceholderText(o_.hint.text()); });
  // Tab moves the focus on instead of typing a tab character into the message.
  editor_->setTabChangesFocus(true);
  editor_->setFont(appFont(14));
  const int lineHeight = int(QFontMetrics(appFont(14)).height() * kMessageLineHeight);
  // A font height of 17 gives int(17 * 1.4) = 23 a line, so four lines make 23 * 4 + 24 = 116. A
  // maxLines of 0 or less counts as one line.
  editor_->setFixedHeight(lineHeight * std::max(1, o_.maxLines) + 24);
  // A style sheet holds its colours as fixed text, so it has to be built again on each theme
  // change.
  auto applyStyle = [this] {
    editor_->setStyleSheet(QStringLiteral("QPlainTextEdit { border-radius: 24px; border: 1px solid %1; background: %2;"
                                          " padding: 8px 12px; }")
                               .arg(cssRgba(withOpacity(theme().primary, 0.3)), cssRgba(theme().fieldFill)));
  };
  applyStyle();
  connect(&UiTheme::instance(), &UiTheme::changed, editor_, applyStyle);
  // Filled before textChanged is connected, so loading the message does not write it back to the
  // controller.
  if (o_.controller) editor_->setPlainText(o_.controller->text());
  connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
    // Edits reach the controller at once and untrimmed, so Cancel does not undo them. The
    // controller is held as a plain pointer and must outlive the dialog.
    if (o_.controller) o_.controller->setText(editor_->toPlainText());
  });
  texts->addWidget(editor_);

  auto* buttons = new QWidget(this);
  auto* buttonRow = new QHBoxLayout(buttons);
  buttonRow->setContentsMargins(8, 8, 8, 8);
  buttonRow->setSpacing(8);
  QPointer<SendMessageDialog> self(this);
  cancel_ = new CraftedButton({.label = o_.cancelLabel,
                               .onPressed = [self] { closeTopRoute(self); },
                               .labelColor = [] { return theme().onSurface; },
                               .fontWeight = 600,
                               .fullWidth = true,
                               .padding = QMargins(10, 10, 10, 10),
                               .radius = 24});
  send_ = new CraftedButton({.label = o_.sendLabel,
                             .onPressed =
                                 [self] {
                                   if (!self) return;
                                   const QString text = self->editor_->toPlainText().trimmed();
                                   // The text and the callback are copied out before closing, as
                                   // closing may destroy the dialog; nothing after that touches
                                   // self. A message of blanks alone is still sent, as an empty
                                   // string.
                                   auto onSend = self->o_.onSend;
                                   closeTopRoute(self);
                                   if (onSend) onSend(text);
                                 },
                             .icon = icons::send(),
                             .iconColor = [] { return theme().onPrimary; },
                             .backgroundColor = [] { return theme().primary; },
                             .labelColor = [] { return theme().onPrimary; },
                             .fontWeight = 700,
                             .fullWidth = true,
                             .padding = QMargins(10, 10, 10, 10),
                             .radius = 24});
  buttonRow->addWidget(cancel_, 1);
  buttonRow->addWidget(send_, 1);
  setCancelAction(this, cancel_);
  column->addWidget(buttons);

  // The field takes the focus once the dialog is on screen.
  QTimer::singleShot(0, this, [self] {
    if (self) self->editor_->setFocus();
  });
}

int SendMessageDialog::heightForWidth(int width) const { return layout()->heightForWidth(width); }

QSize SendMessageDialog::sizeHint() const {
  const int width = kDialogMaxWidth + 2 * kDialogShadowRoom;
  return {width, heightForWidth(width)};
}

void SendMessageDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRectF card = QRectF(rect()).adjusted(kDialogShadowRoom, kDialogShadowRoom, -kDialogShadowRoom,
                                              -kDialogShadowRoom);
  const QColor primary = theme().primary;
  // Matches the band of an AppDialog that has neither an accent nor a gradient of its own.
  paintDialogCard(p, card, {withOpacity(primary, 0.95), withOpacity(primary, 0.75)});
}

}  // namespace tenvora
