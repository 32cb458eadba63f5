/*
 * Stacks an error icon, the message and a retry button, centred vertically between two stretches.
 * The view keeps no retry state: a press goes from the button to the callback given at
 * construction.
 */
#include "core/ui/widgets/LedgerErrorView.h"

#include <QVBoxLayout>

#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/text/TextView.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {

LedgerErrorView::LedgerErrorView(const QString& message, std::function<void()> retry, QWidget* parent)
    : QWidget(parent) {
  auto* col = new QVBoxLayout(this);
  col->addStretch();
  col->addWidget(new IconView(icons::error(), 48, [] { return QColor(0xE57373); }, this), 0, Qt::AlignHCenter);
  col->addSpacing(16);
  message_ = new TextView(QString(), appFont(16), [] { return QColor(0x9E9E9E); }, this);
  message_->setPlainText("Error: " + message);
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  // Added without an alignment, unlike the icon and button, so the label takes the column's full
  // width and a long message has room to wrap.
  col->addWidget(message_);
  col->addSpacing(24);
  // The callback is moved into the button, so `retry` must not be used after this.
  button_ = new CraftedButton({.label = uiText("retry"), .onPressed = std::move(retry), .icon = icons::progress(),
                               .iconColor = [] { return QColor(Qt::white); },
                               .backgroundColor = [] { return theme().primaryColor; },
                               .labelColor = [] { return QColor(Qt::white); }, .fontSize = 14,
                               .padding = {24, 12, 24, 12}, .elevated = true},
                              this);
  col->addWidget(button_, 0, Qt::AlignHCenter);
  col->addStretch();
}

QString LedgerErrorView::messageText() const { return message_->text(); }

}  // namespace tenvora
