/*
 * Shows one team member as a tile: initials, name, e-mail, role, and a remove button that gives
 * way to a spinner. The constructor builds all parts once from the stored member; afterwards only
 * setRemoving() changes the card. The card removes nobody itself: taps go to the two callbacks,
 * and the owner reports progress back through setRemoving().
 */
#include "features/team/presentation/pages/MemberCard.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "core/ui/appbar/MainAppBar.h"
#include "core/ui/cards/AppListTile.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/text/TextView.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/SmallSpinner.h"

namespace tenvora {
namespace {

constexpr int kAvatarSize = 48;

// Paints a disc with the initials over a paler, slightly larger disc that serves as its shadow.
// The widget is 56 pixels wide and high, 8 more than the disc, to leave room for that shadow.
class InitialsAvatar : public QWidget {
 public:
  explicit InitialsAvatar(QString initials) : initials_(std::move(initials)) {
    setFixedSize(kAvatarSize + 8, kAvatarSize + 8);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(4, 2, kAvatarSize, kAvatarSize);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(theme().primary, 0.3));
    // Drawn first so that the disc covers its middle. The disc spans 4 to 52 across and 2 to 50
    // down; moved down by 2 and grown by 2 on each side, the shadow spans 2 to 54 both ways and
    // stays inside the 56 pixels.
    p.drawEllipse(circle.translated(0, 2).adjusted(-2, -2, 2, 2));
    p.setBrush(theme().primary);
    p.drawEllipse(circle);
    p.setPen(Qt::white);
    p.setFont(appFont(20, 700));
    p.drawText(circle, Qt::AlignCenter, initials_);
  }

 private:
  QString initials_;
};

// The row is returned without a parent; the layout it is added to takes it over.
QWidget* iconLine(const UiIcon& icon, const QString& text, int weight) {
  auto* row = new QWidget;
  auto* l = new QHBoxLayout(row);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(6);
  l->addWidget(new IconView(icon, 16, [] { return theme().onSurfaceVariant; }));
  auto* label = new TextView(text, appFont(14, weight), [] { return theme().onSurfaceVariant; });
  label->setElided(true);
  // The stretch gives the text all the width the icon leaves, and longer text is elided.
  l->addWidget(label, 1);
  return row;
}

}  // namespace

// Takes the first character of each name that is not empty: "ada" and "byron" give "AB", "ada"
// alone gives "A", and two empty names give an empty text. The checks are needed because front()
// must not be called on an empty string.
QString MemberCard::initialsOf(const UserModel& member) {
  QString out;
  const QString first = QString::fromStdString(member.firstName);
  const QString last = QString::fromStdString(member.lastName);
  if (!first.isEmpty()) out += first.front();
  if (!last.isEmpty()) out += last.front();
  return out.toUpper();
}

MemberCard::MemberCard(UserModel member, std::function<void()> onOpen, std::function<void()> onRemove, QWidget* parent)
    : QWidget(parent), member_(std::move(member)) {
  // Reads member_, as the parameter `member` has already been moved from.
  auto* title = new TextView(QString::fromStdString(member_.firstName + " " + member_.lastName), appFont(16, 700),
                             [] { return theme().onSurface; });
  title->setElided(true);
  auto* subtitle = new QWidget;
  auto* lines = new QVBoxLayout(subtitle);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(4);
  // A missing or empty e-mail leaves out the whole line, while the role line below is always
  // there.
  if (member_.email && !member_.email->empty())
    lines->addWidget(iconLine(icons::email(), QString::fromStdString(*member_.email), 400));
  // Built from data and size, so the name needs no terminating zero.
  const QString role = member_.role ? QString::fromUtf8(enumName(*member_.role).data(), int(enumName(*member_.role).size()))
                                    : uiText("noRoleAssigned");
  lines->addWidget(iconLine(icons::account(), uiText("roleLabel", {role}), 500));

  auto* trailing = new QWidget;
  auto* t = new QHBoxLayout(trailing);
  t->setContentsMargins(0, 0, 0, 0);
  t->setSpacing(0);
  // The callback is copied into the button's handler and tested there, since calling an empty
  // std::function throws.
  auto* removeButton = new RoundIconButton(icons::deleteItem(), 22, [onRemove] {
    if (onRemove) onRemove();
  });
  removeButton->setToolTip(uiText("removeMember"));
  remove_ = removeButton;
  progress_ = new QWidget;
  auto* pl = new QHBoxLayout(progress_);
  pl->setContentsMargins(12, 12, 12, 12);
  pl->addWidget(new SmallSpinner([] { return theme().primary; }, nullptr, 24, 2));
  // Starts hidden, in step with the visible remove button; setRemoving() keeps showing exactly one
  // of the two.
  progress_->hide();
  t->addWidget(remove_);
  t->addWidget(progress_);
  auto* arrow = new IconView(icons::chevronRight(), 16, [] { return theme().onSurfaceVariant; });
  arrow->setContentsMargins(8, 8, 8, 8);
  t->addWidget(arrow);

  auto* tile = new AppListTile({.padding = {8, 8, 8, 8},
                                .leading = new InitialsAvatar(initialsOf(member_)),
                                .title = title,
                                .subtitle = subtitle,
                                .trailing = trailing,
                                .onTap = std::move(onOpen)});
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(tile);
}

// Swaps button and spinner in the same row, so a second removal cannot be started from the card
// meanwhile. Calling it with false brings the button back, as after a failed removal; the tile's
// own tap is not affected.
void MemberCard::setRemoving(bool removing) {
  removing_ = removing;
  remove_->setVisible(!removing);
  progress_->setVisible(removing);
}

}  // namespace tenvora
