/*
 * Builds the two placeholder columns of a ledger screen, one for no data and one for a failed
 * load. Each constructor stacks its children in a centred vertical layout, which places them while
 * the view owns them as their Qt parent. Colours are passed as functions, and wording is set
 * through text keys.
 */
#include "core/ui/ledger/LedgerStatusViews.h"

#include <QVBoxLayout>

#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/text/TextView.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/LoadingAnimation.h"

namespace tenvora {
namespace {
constexpr int kEmptyPictureSize = 250;
QColor statusGrey() { return material::grey(); }
}  // namespace

LedgerEmptyView::LedgerEmptyView(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setAlignment(Qt::AlignCenter);
  column->setSpacing(8);
  animation_ = new LoadingAnimation(kEmptyPictureSize, this, kEmptyLedgerAnimationPath);
  animation_->setPlayOnce(true);
  column->addWidget(animation_, 0, Qt::AlignHCenter);
  text_ = new TextView(QString(), appFont(16), [] { return statusGrey(); }, this);
  // The wording comes from this key, which is why the constructor above gets an empty string.
  text_->setTextKey("noLedgerDataAvailable");
  text_->setAlignment(Qt::AlignCenter);
  column->addWidget(text_, 0, Qt::AlignHCenter);
}

LedgerErrorView::LedgerErrorView(const QString& message, std::function<void()> onRetry, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setAlignment(Qt::AlignCenter);
  // With no spacing of its own, the layout leaves exactly the 16 and 24 added between the items
  // below; any other value would add to both gaps.
  column->setSpacing(0);
  column->addWidget(new IconView(icons::error(), 48, [] { return QColor(0xE57373); }, this), 0, Qt::AlignHCenter);
  column->addSpacing(16);
  text_ = new TextView({}, appFont(16), [] { return statusGrey(); }, this);
  text_->setTextKey("ledgerErrorMessage", {message});
  text_->setAlignment(Qt::AlignCenter);
  // The message comes from the caller and can be long; wrapping lets it take several lines instead
  // of widening the column.
  text_->setWordWrap(true);
  column->addWidget(text_, 0, Qt::AlignHCenter);
  column->addSpacing(24);
  // onRetry is moved into the button's options and the view keeps no copy, so it must not be used
  // after this statement.
  retry_ = new CraftedButton({.label = "retry",
                              .onPressed = std::move(onRetry),
                              .icon = icons::progress(),
                              .backgroundColor = [] { return theme().primary; },
                              .labelColor = [] { return QColor(Qt::white); },
                              .foregroundColor = [] { return QColor(Qt::white); },
                              .padding = {24, 12, 24, 12},
                              .elevated = true},
                             this);
  column->addWidget(retry_, 0, Qt::AlignHCenter);
}

}  // namespace tenvora
