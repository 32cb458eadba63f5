/*
 * Draws a plain tab page with a translated title and, if an account is given, a panel with name,
 * e-mail, menu entries and logout. The constructor builds the widgets once; the two personal texts
 * come from the account's callbacks, which refreshAccount calls at the end of construction and on
 * each show event. Without an account the label pointers stay null and the row list stays empty.
 */
#include "app/home/EmptyTabView.h"

#include <QPainter>
#include <QVBoxLayout>

#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/cards/SectionCard.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {
namespace {
constexpr int kPanelWidth = 420;
}

EmptyTabView::EmptyTabView(const QString& titleKey, std::optional<Account> account, QWidget* parent)
    : QWidget(parent), account_(std::move(account)) {
  auto* column = new QVBoxLayout(this);
  // The 96 at the bottom clears the floating bar of the narrow layout, which covers the page's
  // lowest 72 pixels (64 high plus a margin of 8).
  column->setContentsMargins(24, 32, 24, 96);
  column->setSpacing(12);
  auto* title = new TextView(QString(), textFont(TextRole::headlineSmall, 700), [] { return theme().onSurface; });
  title->setTextKey(titleKey);
  column->addWidget(title);
  if (!account_) {
    column->addStretch(1);
    return;
  }
  auto* panel = new QWidget;
  panel->setMaximumWidth(kPanelWidth);
  auto* rows = new QVBoxLayout(panel);
  rows->setContentsMargins(0, 8, 0, 0);
  rows->setSpacing(8);
  auto* head = new QHBoxLayout;
  head->setSpacing(12);
  head->addWidget(new IconView(icons::account(), 40, [] { return theme().primaryColor; }));
  auto* who = new QVBoxLayout;
  who->setSpacing(2);
  // The user's own texts: plain text, as given.
  name_ = new TextView(QString(), textFont(TextRole::titleMedium), [] { return theme().onSurface; });
  email_ = new TextView(QString(), textFont(TextRole::bodyMedium), [] { return withOpacity(theme().onSurface, 0.7); });
  name_->setElided(true);
  email_->setElided(true);
  who->addWidget(name_);
  who->addWidget(email_);
  head->addLayout(who, 1);
  rows->addLayout(head);
  rows->addSpacing(8);
  for (const auto& entry : account_->entries) {
    auto* b = new CraftedButton({.label = UiString(entry.key), .icon = entry.icon,
                                 .iconColor = [] { return theme().primaryColor; },
                                 .backgroundColor = [] { return chipSurfaceColor(); },
                                 .labelColor = [] { return theme().onSurface; }, .alignment = Qt::AlignLeft,
                                 .height = 44, .fullWidth = true});
    QWidget* self = this;
    // The callback is copied, so it doesn't refer to the loop variable, and it receives this page
    // as its widget. An empty callback makes the press do nothing.
    b->setOnPressed([onSelected = entry.onSelected, self] {
      if (onSelected) onSelected(self);
    });
    rows->addWidget(b);
    rows_.push_back(b);
  }
  auto* logout = new CraftedButton({.label = UiString("logout"), .onPressed = account_->logout, .icon = icons::logout(),
                                    .iconColor = [] { return theme().error; },
                                    .backgroundColor = [] { return chipSurfaceColor(); },
                                    .labelColor = [] { return theme().error; }, .alignment = Qt::AlignLeft,
                                    .height = 44, .fullWidth = true});
  rows->addWidget(logout);
  rows_.push_back(logout);
  // Adding the panel to the column makes this page its Qt parent, which then owns the panel and
  // the rows inside it.
  column->addWidget(panel);
  column->addStretch(1);
  // Needs name_ and email_, so it comes after the panel is built.
  refreshAccount();
}

void EmptyTabView::refreshAccount() {
  // Without an account both labels are null. A missing callback gives an empty text.
  if (!account_) return;
  name_->setPlainText(account_->name ? account_->name() : QString());
  email_->setPlainText(account_->email ? account_->email() : QString());
}

// Asks the callbacks again, as their answers may have changed while the tab was hidden.
void EmptyTabView::showEvent(QShowEvent*) { refreshAccount(); }

void EmptyTabView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), pageBackgroundColor());
}

}  // namespace tenvora
