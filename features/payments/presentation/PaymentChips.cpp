/*
 * Draws the small chips that show a payment's state and lets the paid one ask for its deletion.
 * StatusChip paints a tinted box round a translated label, and the two factories pick its text key
 * and colour. A release on PaidDeleteChip leads to requestDelete(), whose coroutine opens a
 * dialog, waits for the answer and runs the callback only on a confirmed one.
 */
#include "features/payments/presentation/PaymentChips.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "core/calendar/DueDay.h"
#include "core/l10n/Translate.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Contrast.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {

namespace paymentColors {
// QColor reads a plain RGB number as fully opaque, so these values carry no alpha; tints are made
// where they are painted.
QColor green() { return QColor(0x43A047); }
QColor orange() { return QColor(0xFB8C00); }
QColor red() { return QColor(0xE53935); }
QColor blue() { return QColor(0x1E88E5); }
}  // namespace paymentColors

namespace {
// Shared by chipFill() and StatusChip::paintEvent(). The label's shade is worked out against the
// first and shown on the second, so both need the same opacity.
constexpr double kChipTint = 0.18;

// The chip's tinted fill over the row's surface.
QColor chipFill(const QColor& color) { return laidOver(withOpacity(color, kChipTint), cardSurfaceColor()); }
}  // namespace

StatusChip::StatusChip(const QString& textKey, ColorRef color, QWidget* parent)
    : QWidget(parent), key_(textKey), color_(std::move(color)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 3, 8, 3);
  label_ = new TextView(this);
  label_->setFont(appFont(11, 600));
  label_->setAlignment(Qt::AlignCenter);
  // A darker shade of the chip's colour on light rows, a lighter one on dark rows: readable in both themes.
  label_->setColor([c = color_] { return readableTint(c().darker(140), chipFill(c())); });
  label_->setTextKey(textKey);
  row->addWidget(label_, 0, Qt::AlignCenter);
  // The chip may shrink below its size hint in width but does not grow past it, so a wide row
  // leaves it compact.
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void StatusChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Translucent, so the row behind shows through. It equals the opaque mix of chipFill() when that
  // row has the card surface colour.
  const QColor fill = withOpacity(color_(), kChipTint);
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(rect(), 8, 8);
}

StatusChip* dueStatusChip(const DateTime& dueDate, const DateTime& now, QWidget* parent) {
  // By the due day, as every other surface: due today all day, overdue from the day after.
  switch (dueStanding(dueDate, now)) {
    case DueStanding::overdue: return new StatusChip("overdueSingular", paymentColors::red(), parent);
    case DueStanding::dueToday: return new StatusChip("dueToday", paymentColors::orange(), parent);
    // Both standings share the blue chip after the switch.
    case DueStanding::dueSoon:
    case DueStanding::later: break;
  }
  return new StatusChip("due", paymentColors::blue(), parent);
}

StatusChip* paidStatusChip(QWidget* parent) { return new StatusChip("paid", paymentColors::green(), parent); }

PaidDeleteChip::PaidDeleteChip(std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent), onDelete_(std::move(onDelete)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 3, 4, 3);
  row->setSpacing(6);
  auto* label = new TextView(this);
  label->setFont(appFont(11, 600));
  label->setColor([] { return QColor(Qt::white); });
  label->setTextKey("paid");
  row->addWidget(label);
  row->addWidget(new IconView(icons::deleteItem(), 14, [] { return QColor(Qt::white); }, this));
  setToolTip(translate("deletePayment"));
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void PaidDeleteChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  // White text on the plain green reads only about 3:1: a deeper green of the same hue.
  const QColor fill = solidTintUnderWhite(paymentColors::green());
  p.setBrush(fill);
  p.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
  // The delete segment: a darker band on the right.
  QPainterPath clip;
  // The band below is a plain rectangle. Without this clip its square corners would stick out of
  // the chip's round right end.
  clip.addRoundedRect(rect(), height() / 2.0, height() / 2.0);
  p.setClipPath(clip);
  p.setBrush(fill.darker(125));
  // The band's 22 pixels match the constructor's layout: a 14-pixel icon and the right margin of 4
  // leave 4 pixels before the icon. Change them together.
  p.drawRect(QRect(width() - 22, 0, 22, height()));
}

// The whole chip reacts, not only the delete band. Moving off the chip before the release cancels
// the tap.
void PaidDeleteChip::mouseReleaseEvent(QMouseEvent* event) {
  if (rect().contains(event->position().toPoint())) requestDelete();
}

void PaidDeleteChip::requestDelete() {
  QPointer<PaidDeleteChip> self(this);
  // The pointer is a parameter and not a capture: parameters are copied into the coroutine's
  // frame, while captures would go with the lambda when requestDelete() returns.
  auto flow = [](QPointer<PaidDeleteChip> self) -> QCoro::Task<> {
    // Declared before the dialog is made because onConfirm refers to this variable. It lives in
    // the coroutine's frame, which stays in place during the wait.
    QPointer<AppDialog> dialog;
    dialog = new AppDialog({.title = UiString("deletePayment"),
                            .message = "deletePaymentConfirmation",
                            .confirmLabel = "delete",
                            .cancelLabel = "cancel",
                            .accentColor = paymentColors::red(),
                            .onConfirm = [&dialog] { if (dialog) closeTopRoute(dialog, QVariant(true)); },
                            .icon = icons::deleteItem()});
    dialog->setObjectName("deletePaymentDialog");
    const auto answer = co_await showAppDialog(self, dialog);
    // The chip may have been destroyed while the dialog was open, so it is checked again before
    // use. A dialog closed without an answer counts as a no.
    if (!self || !answer || !answer->toBool()) co_return;
    if (self->onDelete_) self->onDelete_();
  };
  // A QCoro task starts at once and runs on after its Task object is dropped, so this returns
  // while the dialog is still open.
  flow(self);
}

}  // namespace tenvora
