/*
 * Shows a dialog with one text field and hands the typed text back to a waiting coroutine. Save
 * closes the route with the field's text and Cancel closes it without a value, which
 * showPaymentValueDialog() turns into a filled or empty optional. The text is returned as typed,
 * so reading it as a number is up to the caller.
 */
#include "features/payments/presentation/PaymentValueDialog.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/fields/CraftedTextField.h"
#include "core/ui/fields/TextController.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {

namespace {

class ValueDialogCard : public QWidget {
 public:
  ValueDialogCard(const QString& titleKey, const QString& initial) : controller_(initial, this) {
    setObjectName("paymentValueDialog");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(14);
    auto* title = new TextView(this);
    title->setFont(appFont(16, 700));
    title->setTextKey(titleKey);
    column->addWidget(title);
    // The field works on the card's own controller_, which is how Save can read the text without
    // keeping a pointer to the field.
    column->addWidget(new CraftedTextField({.controller = &controller_, .hint = UiString(titleKey)}, this));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPointer<ValueDialogCard> self(this);
    buttons->addWidget(new CraftedButton(
        {.label = UiString("cancel"), .onPressed = [self] { if (self) closeTopRoute(self); }, .outlined = true}, this));
    buttons->addWidget(new CraftedButton({.label = UiString("save"),
                                          .onPressed = [self] { if (self) closeTopRoute(self, self->controller_.text()); },
                                          .backgroundColor = [] { return theme().primary; },
                                          .labelColor = [] { return theme().onPrimary; }},
                                         this));
    column->addLayout(buttons);
    setMinimumWidth(320);
  }
  TextController& controller() { return controller_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(cardSurfaceColor());
    p.drawRoundedRect(rect(), 16, 16);
  }

 private:
  TextController controller_;
};

}  // namespace

// Keeps just digits and dots: "2,333.50 Br" becomes "2333.50", and text with neither, such as
// "abc", becomes "0". Several dots all stay, so the result isn't always a valid number.
QString cleanAmountText(const QString& typed) {
  static const QRegularExpression notAmount(QStringLiteral("[^0-9.]"));
  QString cleaned = typed;
  cleaned.remove(notAmount);
  return cleaned.isEmpty() ? QStringLiteral("0") : cleaned;
}

// The strings are taken by value so the coroutine owns them while it is suspended.
QCoro::Task<std::optional<QString>> showPaymentValueDialog(QWidget* context, QString titleKey, QString initial) {
  if (!context) co_return std::nullopt;
  auto* card = new ValueDialogCard(titleKey, initial);
  const auto result = co_await showAppDialog(context, card);
  // A dismissed dialog ends here. Saving an emptied field doesn't: it returns an empty string,
  // which callers can tell from a cancel.
  if (!result || !result->canConvert<QString>()) co_return std::nullopt;
  co_return result->toString();
}

}  // namespace tenvora
