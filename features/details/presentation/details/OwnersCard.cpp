/*
 * Draws a card from a stored list of property owners: an add button plus either an empty-state
 * hint or an expandable list with one row per owner. The constructor and setOwners store the list
 * and then call rebuild, which discards the old content and builds a row through ownerRow for each
 * entry. Taps and menu choices do not change the list here; they go out through the caller's
 * callbacks, and a changed list comes back in through setOwners.
 */
#include "features/details/presentation/details/OwnersCard.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/cards/PopupActionMenu.h"
#include "core/ui/cards/SectionCard.h"
#include "core/ui/expansion/AppExpansionTile.h"
#include "core/ui/text/TextView.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/SurfaceBox.h"
#include "features/details/presentation/details/DetailsIcons.h"
#include "features/details/presentation/details/OwnerForm.h"

namespace tenvora {

OwnersCard::OwnersCard(std::vector<PropertyOwner> owners, bool addEnabled, Actions actions, QWidget* parent)
    : QWidget(parent), owners_(std::move(owners)), addEnabled_(addEnabled), actions_(std::move(actions)) {
  // rebuild adds its content to layout(), so the column has to be installed on this widget before
  // the first call.
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  rebuild();
}

void OwnersCard::setOwners(std::vector<PropertyOwner> owners) {
  // An equal list returns early, which also leaves a collapsed list collapsed: a rebuild makes a
  // new tile that starts expanded.
  if (owners == owners_) return;
  owners_ = std::move(owners);
  rebuild();
}

void OwnersCard::setAddEnabled(bool enabled) {
  addEnabled_ = enabled;
  // Only the button changes, without a rebuild; the next rebuild and the press handler read the
  // stored flag.
  if (add_) add_->setDisabledState(!enabled);
}

void OwnersCard::rebuild() {
  if (content_) {
    // A callback fired from a row or button inside content_ may lead back here through setOwners,
    // so the old content is hidden at once but destroyed only when the event loop gets to it.
    content_->hide();
    content_->deleteLater();
  }
  add_ = new CraftedButton({.label = UiString("addOwner"),
                            .onPressed = [this] {
                              // The flag is checked at press time because setAddEnabled can change
                              // it after the button was made. An unset callback makes the press do
                              // nothing.
                              if (addEnabled_ && actions_.add) actions_.add();
                            },
                            .icon = icons::add(),
                            .iconColor = [] { return theme().onPrimary; },
                            .backgroundColor = [] { return theme().primary; },
                            .labelColor = [] { return theme().onPrimary; },
                            .fullWidth = true,
                            .disabled = !addEnabled_});
  add_->setObjectName("addOwner");
  QList<QWidget*> body;
  if (owners_.empty()) {
    auto* empty = new QWidget;
    auto* c = new QVBoxLayout(empty);
    c->addWidget(new IconView(icons::people(), 64, [] { return placeholderIconColor(); }), 0, Qt::AlignHCenter);
    c->addWidget(newTextView(UiString("noOwnersAdded"), appFont(14), [] { return material::grey(); }), 0,
                 Qt::AlignHCenter);
    body << empty;
  } else {
    auto* title = new QWidget;
    auto* t = new QHBoxLayout(title);
    t->setContentsMargins(0, 0, 0, 0);
    auto* count = new TextView(uiText("total") + ":      " + QString::number(owners_.size()), appFont(13, 700),
                               [] { return theme().primary; });
    count->setObjectName("ownersCount");
    t->addWidget(count);
    t->addStretch(1);
    std::vector<QWidget*> rows;
    for (const auto& owner : owners_) rows.push_back(ownerRow(owner));
    auto* tile = new AppExpansionTile({.title = title, .children = rows, .initiallyExpanded = true,
                                       .childrenPadding = {8, 0, 8, 8}});
    auto* box = new SurfaceBox;
    box->setFill([] { return cardSurfaceColor(); });
    box->setBorder([] { return theme().outlineVariant; });
    box->setRadii(CornerRadii::all(12));
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(tile);
    body << box;
  }
  // Singular for exactly one owner: a size of 1 gives "owner", while 0 and 2 both give "owners".
  content_ = new SectionCard({.title = UiString(owners_.size() == 1 ? "owner" : "owners"),
                              .icon = icons::people(),
                              .showDivider = true,
                              .actionRow = {add_},
                              .body = body,
                              .bodyPadding = {12, 8, 12, 12}});
  layout()->addWidget(content_);
}

QWidget* OwnersCard::ownerRow(const PropertyOwner& owner) {
  auto* box = new SurfaceBox;
  box->setObjectName(QStringLiteral("ownerRow_%1").arg(QString::fromStdString(owner.id)));
  box->setFill([] { return panelFillColor(); });
  box->setRadii(CornerRadii::all(10));
  // The handlers capture their own copy of the owner: the parameter refers into owners_, which
  // setOwners may replace while this row still exists.
  box->setOnTap([this, owner] {
    if (actions_.edit) actions_.edit(owner);
  });
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(10, 6, 6, 8);
  column->setSpacing(4);
  auto* first = new QHBoxLayout;
  first->addWidget(new IconView(icons::account(), 16, [] { return theme().onSurface; }));
  if (owner.isPrimary) first->addWidget(new IconView(detailsIcons::star(), 16, [] { return QColor(0xFFA000); }));
  auto* name = new TextView(QString::fromStdString(owner.name), appFont(14, 700), [] { return theme().onSurface; });
  name->setElided(true);
  first->addWidget(name, 1);
  // Without a stored percentage the label is left out, so an unknown share is not shown as zero.
  if (owner.ownershipPercentage) {
    QFont italic = appFont(12);
    italic.setItalic(true);
    first->addSpacing(8);
    first->addWidget(new TextView(percentageText(*owner.ownershipPercentage) + "% " + uiText("ownership"), italic,
                                  [] { return material::grey(); }));
  }
  // The first string of an entry is the id that onSelected compares, the second the translated
  // label, so the dispatch does not depend on the language.
  first->addWidget(new PopupActionMenu({.entries = {{"edit", uiText("edit"), icons::tune()},
                                                    {"delete", uiText("delete"), icons::deleteItem(), {}, true}},
                                        .onSelected = [this, owner](const QString& v) {
                                          if (v == "edit" && actions_.edit) actions_.edit(owner);
                                          if (v == "delete" && actions_.remove) actions_.remove(owner);
                                        }}));
  column->addLayout(first);
  // An empty string counts as missing: an owner with an empty e-mail and no phone gets neither the
  // gap nor a contact line.
  const bool hasEmail = owner.email && !owner.email->empty(), hasPhone = owner.phone && !owner.phone->empty();
  if (hasEmail || hasPhone) {
    auto* divider = new QWidget;
    divider->setFixedHeight(8);
    column->addWidget(divider);
    auto contact = [&](const UiIcon& icon, const std::string& text) {
      auto* row = new QHBoxLayout;
      row->setSpacing(8);
      row->addWidget(new IconView(icon, 16, [] { return material::grey700(); }));
      row->addWidget(new TextView(QString::fromStdString(text), appFont(13), [] { return material::grey700(); }), 1);
      column->addLayout(row);
    };
    if (hasEmail) contact(icons::email(), *owner.email);
    if (hasPhone) contact(icons::message(), *owner.phone);
  }
  return box;
}

}  // namespace tenvora
