/*
 * Builds an icon, title, subtitle and children in one column, then shows it in one of two ways.
 * Without a bottom area the column is placed directly in the panel. With one, the column scrolls
 * and the bottom area sits in a box floating over it, outside any layout, so resizeEvent() has to
 * position it by hand.
 */
#include "core/ui/cards/IconHeaderPanel.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/SurfaceBox.h"

namespace tenvora {
namespace {
constexpr int kIconSize = 120;
constexpr int kBottomClearance = 74;
}  // namespace

IconHeaderPanel::IconHeaderPanel(Options o, QWidget* parent) : QWidget(parent), o_(o) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setSpacing(8);
  column->addWidget(new IconView(o.icon, kIconSize, [] { return withOpacity(theme().primaryColor, 0.8); }, content),
                    0, Qt::AlignHCenter);
  auto* title = new TextView({}, textFont(TextRole::headlineSmall, 700), [] { return theme().onSurface; }, content);
  title->setUiText(o.title);
  title->setAlignment(Qt::AlignHCenter);
  title->setWordWrap(true);
  column->addWidget(title);
  auto* subtitle = new TextView({}, textFont(TextRole::bodyMedium), [] { return theme().onSurface; }, content);
  subtitle->setUiText(o.subtitle);
  subtitle->setAlignment(Qt::AlignHCenter);
  subtitle->setWordWrap(true);
  column->addWidget(subtitle);
  for (QWidget* child : o.children) column->addWidget(child);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  if (!o.bottomArea) {
    column->setContentsMargins(8, 8, 8, o.bottomPadding);
    content->setParent(this);
    outer->addWidget(content);
    return;
  }
  // Scrolling content whose end clears the floating bottom area.
  if (o.topCard) {
    // The top card goes in the outer layout, above the scroll area, so it stays in place while the
    // content scrolls.
    auto* top = new QVBoxLayout;
    top->setContentsMargins(8, 8, 8, 0);
    top->addWidget(o.topCard);
    outer->addLayout(top);
  }
  // The clearance is fixed, so at the end of the scroll the last child is free of the box as long
  // as the box's height plus bottomOffset is at most 74 - 8 = 66.
  column->setContentsMargins(8, 8, 8, kBottomClearance);
  column->addStretch(1);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(content);
  outer->addWidget(scroll, 1);
  auto* box = new SurfaceBox(this);
  box->setFill([] { return cardSurfaceColor(); });
  box->setRadii(CornerRadii::all(24));
  auto* boxLayout = new QVBoxLayout(box);
  boxLayout->setContentsMargins(8, 8, 8, 8);
  boxLayout->addWidget(o.bottomArea);
  bottomBox_ = box;
}

void IconHeaderPanel::resizeEvent(QResizeEvent*) {
  if (!bottomBox_) return;
  const int height = bottomBox_->sizeHint().height();
  // The box keeps 8 pixels from the sides and the bottom. In a 400 by 600 panel with no offset, a
  // box 50 high lands at x 8, y 542, 384 wide.
  bottomBox_->setGeometry(8, this->height() - 8 - o_.bottomOffset - height, width() - 16, height);
  bottomBox_->raise();
}

}  // namespace tenvora
