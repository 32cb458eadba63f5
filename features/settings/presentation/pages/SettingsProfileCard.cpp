/*
 * Shows the user on a painted gradient, with an avatar and two text lines above a full-width edit
 * button. The child widgets are created once in the constructor from the given user, so a changed
 * user needs a new card. The background is painted from the theme each time, and a theme change
 * only has to trigger a repaint.
 */
#include "features/settings/presentation/pages/SettingsProfileCard.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/Shapes.h"
#include "features/auth/domain/UserModel.h"
#include "features/settings/presentation/pages/SettingsControls.h"

namespace tenvora {
namespace {

// A fixed-size circle with the initials in its centre; the partly transparent white fill and ring
// let the card's gradient show through.
class InitialsAvatar : public QWidget {
 public:
  InitialsAvatar(QString initials, int diameter, qreal fontSize, QWidget* parent = nullptr)
      : QWidget(parent), initials_(std::move(initials)), fontSize_(fontSize) {
    setFixedSize(diameter, diameter);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen is 2 wide and centred on the outline, so it reaches 1 beyond the ellipse. For a
    // diameter of 64 the ellipse is 62 wide and the ring ends exactly at the widget's edge, uncut.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(QColor(255, 255, 255, 128), 2));
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawEllipse(r);
    p.setPen(Qt::white);
    p.setFont(appFont(fontSize_, 700));
    p.drawText(r, Qt::AlignCenter, initials_);
  }

 private:
  QString initials_;
  qreal fontSize_;
};

}  // namespace

SettingsProfileCard::SettingsProfileCard(const UserModel& u, std::function<void()> onEdit, QWidget* parent)
    : QWidget(parent) {
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
  auto* column = new QVBoxLayout(this);
  // Narrow side insets: in the 280-wide pane the address gets the room before it is cut.
  column->setContentsMargins(12, 16, 12, 22);
  column->setSpacing(12);
  auto* top = new QHBoxLayout;
  top->setSpacing(12);
  top->addWidget(new InitialsAvatar(initialsOf(u.firstName, u.lastName), 64, 24));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* name = new TextView(displayNameOf(u.firstName, u.lastName), appFont(20, 700), [] { return QColor(Qt::white); });
  name->setElided(true);
  auto* email = new TextView(displayEmailOf(u.email.value_or("")), appFont(14), [] { return QColor(255, 255, 255, 179); });
  email->setElided(true);
  texts->addWidget(name);
  texts->addWidget(email);
  // The stretch gives the texts all the width beside the avatar. In the 280-wide pane, 8 of pane
  // margin and 12 of card margin on each side leave 240, and the avatar with its gap takes 76, so
  // about 164 remain before a text is elided.
  top->addLayout(texts, 1);
  column->addLayout(top);
  edit_ = new CraftedButton({.label = UiString("edit"),
                             .onPressed = std::move(onEdit),
                             .icon = icons::account(),
                             .iconColor = [] { return QColor(Qt::white); },
                             .iconSize = 16,
                             .backgroundColor = [] { return QColor(255, 255, 255, 50); },
                             .labelColor = [] { return QColor(Qt::white); },
                             .height = 36,
                             .fullWidth = true,
                             .radius = 12});
  column->addWidget(edit_);
}

void SettingsProfileCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Painting is clipped to the widget, so the card is drawn smaller to leave the shadow room, most
  // of it below. The layout margins allow for this: 16 less 2 at the top and 22 less 8 at the
  // bottom both put the content 14 inside the painted card.
  const QRectF r = QRectF(rect()).adjusted(4, 2, -4, -8);
  QPainterPath path;
  path.addRoundedRect(r, 24, 24);
  // The shadow is painted first so that the gradient lies over it.
  paintSoftShadow(p, path, {withOpacity(theme().primary, 0.3), 4, 12});
  QLinearGradient g(r.topLeft(), r.bottomRight());
  g.setColorAt(0, withOpacity(theme().primary, 0.8));
  g.setColorAt(1, theme().primary);
  p.fillPath(path, g);
}

}  // namespace tenvora
