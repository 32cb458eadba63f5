/*
 * Builds the page shown to a suspended user and the contact card it opens as a dialog. The page
 * fills in default actions, then stacks a badge, title, reason and two buttons in a panel that is
 * centred inside a scroll area. Contact opens the card, whose links call the page's email and
 * website actions with the given address; exit runs the exit action. Colours are fixed here
 * instead of being taken from the theme, and the small widgets at the top paint themselves.
 */
#include "app/guards/BlockedPage.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/guards/SupportContacts.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/links/LinkOpeners.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {
namespace {
// The page keeps its own dark look whatever the application's theme.
const QColor kRed(0xE5, 0x39, 0x35);
const QColor kOrange(0xFB, 0x8C, 0x00);
const QColor kBlue(0x1E, 0x88, 0xE5);
const QColor kText(0xEC, 0xEF, 0xF4);
const QColor kNote(0x9A, 0xA3, 0xAF);
constexpr int kPanelWidth = 440;

// A round "blocked" sign on a faint red-to-orange disc.
class Badge : public QWidget {
 public:
  Badge() { setFixedSize(96, 96); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, width(), height());
    // Alpha 70 of 255 is about 27 percent, so the panel shows through the disc; the ring below
    // uses 120, about 47 percent.
    g.setColorAt(0, QColor(kRed.red(), kRed.green(), kRed.blue(), 70));
    g.setColorAt(1, QColor(kOrange.red(), kOrange.green(), kOrange.blue(), 70));
    p.setBrush(g);
    p.setPen(QPen(QColor(kRed.red(), kRed.green(), kRed.blue(), 120), 2));
    // The inset of 2 leaves room for the pen, which is 2 wide and reaches 1 pixel beyond the
    // ellipse; without it the ring would be cut off at the widget's edge.
    p.drawEllipse(rect().adjusted(2, 2, -2, -2));
    // 24 + 48 + 24 = 96, so the icon sits in the middle of the fixed size.
    paintIcon(p, QRectF(24, 24, 48, 48), icons::block(), kRed);
  }
};

// A heading whose letters are coloured by a gradient, which is done by drawing the text with a
// gradient brush in the pen.
class GradientTitle : public QWidget {
 public:
  explicit GradientTitle(QString text) : text_(std::move(text)) {
    setMinimumHeight(40);
    setAccessibleName(text_);
  }
  QSize sizeHint() const override { return {QFontMetrics(font()).horizontalAdvance(text_) + 8, 40}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f = appFont(26, 800);
    p.setFont(f);
    const QRect r = rect();
    const int tw = QFontMetrics(f).horizontalAdvance(text_);
    // The gradient spans the text, not the widget: with a width of 384 and a text 244 wide it runs
    // from 70 to 314. Spread over the full width, a short title would show only the middle of the
    // colour range.
    QLinearGradient g((r.width() - tw) / 2.0, 0, (r.width() + tw) / 2.0, 0);
    g.setColorAt(0, QColor(0xFF, 0x8A, 0x80));
    g.setColorAt(1, QColor(0xFF, 0xCC, 0x80));
    p.setPen(QPen(QBrush(g), 1));
    p.drawText(r, Qt::AlignCenter, text_);
  }

 private:
  QString text_;
};

// An address shown as a link: blue, underlined, a tap opens it.
class LinkText : public QWidget {
 public:
  LinkText(QString text, std::function<void()> onTap) : text_(std::move(text)), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(text_);
    // Kept as a member so that sizeHint measures with the same font that paintEvent draws with.
    f_ = appFont(14, 500);
    f_.setUnderline(true);
  }
  QSize sizeHint() const override { return {QFontMetrics(f_).horizontalAdvance(text_) + 4, QFontMetrics(f_).height() + 4}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setFont(f_);
    p.setPen(kBlue);
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text_);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    // Only the left button counts, and an empty callback is skipped, since calling an empty
    // std::function throws.
    if (e->button() == Qt::LeftButton && onTap_) onTap_();
  }

 private:
  QString text_;
  std::function<void()> onTap_;
  QFont f_;
};

// A wrapping text view in a fixed colour. The view takes a colour function, and this one gives the
// same colour whatever the theme is.
TextView* plain(const QString& text, QFont font, QColor color) {
  auto* v = new TextView(text, font, [color] { return color; });
  v->setWordWrap(true);
  return v;
}
}  // namespace

BlockedPage::BlockedPage(QString message, Actions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)) {
  // Missing actions are filled in once here, so the buttons and the contact card can call them
  // without checking.
  if (!actions_.openEmail) actions_.openEmail = [](const QString& a) { (void)openSupportEmail(a); };
  if (!actions_.openWebsite) actions_.openWebsite = [](const QString& a) { (void)openSupportWebsite(a); };
  if (!actions_.exitApp) actions_.exitApp = [] { QCoreApplication::exit(0); };
  // Repaints the page when the theme changes, because its background is drawn in paintEvent.
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // Makes the scroll area and the widget inside it transparent; otherwise their own background
  // would cover the gradient painted by the page.
  scroll->setStyleSheet("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }");
  outer->addWidget(scroll);
  auto* centre = new QWidget;
  auto* centring = new QVBoxLayout(centre);
  centring->setContentsMargins(24, 24, 24, 24);
  // Together with the equal stretch at the end this centres the panel vertically. In a low window
  // both shrink to nothing and the scroll area takes over.
  centring->addStretch(1);

  auto* panel = new QWidget;
  // The style sheet below selects by this name, which keeps the border and background off the
  // panel's children. Rename both together.
  panel->setObjectName("blockedPanel");
  panel->setMaximumWidth(kPanelWidth);
  // The panel keeps its dark look over the light and the dark page alike.
  panel->setStyleSheet("#blockedPanel { background: rgba(20,27,40,0.94); border: 1px solid rgba(255,255,255,0.14);"
                       " border-radius: 24px; }");
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(28, 32, 28, 28);
  column->setSpacing(16);
  column->addWidget(new Badge, 0, Qt::AlignHCenter);
  column->addWidget(new GradientTitle("Account Suspended"));
  auto* divider = new QWidget;
  divider->setFixedSize(64, 3);
  divider->setStyleSheet("background: #E53935; border-radius: 1px;");
  column->addWidget(divider, 0, Qt::AlignHCenter);
  // The reason comes from the backend: plain text, never markup.
  message_ = plain(message, appFont(15, 500), kText);
  message_->setAlignment(Qt::AlignCenter);
  column->addWidget(message_);
  column->addSpacing(8);
  contact_ = new CraftedButton({.label = "Contact Support", .onPressed = [this] { showContactDialog(); },
                                .icon = icons::email(), .iconColor = QColor(Qt::white), .backgroundColor = kBlue,
                                .labelColor = QColor(Qt::white), .fontSize = 15, .height = 48, .fullWidth = true,
                                .radius = 14});
  // The action is read from actions_ when the button is pressed, not copied into the button.
  exit_ = new CraftedButton({.label = UiString::plain("EXIT"), .onPressed = [this] { actions_.exitApp(); }, .icon = icons::exit(),
                             .iconColor = QColor(Qt::white), .backgroundColor = kRed, .labelColor = QColor(Qt::white),
                             .fontSize = 15, .height = 48, .fullWidth = true, .radius = 14});
  column->addWidget(contact_);
  column->addWidget(exit_);
  auto* note = plain("If you believe this is a mistake, please contact our support team", appFont(12), kNote);
  note->setAlignment(Qt::AlignCenter);
  column->addWidget(note);

  centring->addWidget(panel, 0, Qt::AlignHCenter);
  centring->addStretch(1);
  scroll->setWidget(centre);
}

// Makes a new card at each call and hands it copies of the page's two link actions. The dialog may
// be dismissed without pressing Close.
void BlockedPage::showContactDialog() {
  auto* card = new SupportContactCard(supportEmailAddress(), supportWebsiteAddress(), actions_.openEmail,
                                      actions_.openWebsite);
  (void)showAppDialog(this, card, {.dismissible = true});
}

void BlockedPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The gradient is made for the current size at each paint, so it follows a resize.
  p.fillRect(rect(), suspendedPageGradient(QSizeF(size())));
}

// Both open functions must be set, because the links call them without a check; BlockedPage
// ensures this through its defaults.
SupportContactCard::SupportContactCard(QString email, QString website, std::function<void(const QString&)> openEmail,
                                       std::function<void(const QString&)> openWebsite, QWidget* parent)
    : QWidget(parent) {
  setMaximumWidth(kDialogMaxWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 12);
  column->setSpacing(8);
  column->addWidget(plain("Contact Support", appFont(20, 700), kText));
  column->addWidget(plain("For assistance with your account, please email:", appFont(14), kText));
  // The lambda holds its own copies of the function and the address, so the link does not depend
  // on the constructor's arguments staying alive.
  email_ = new LinkText(email, [openEmail, email] { openEmail(email); });
  column->addWidget(email_);
  column->addSpacing(12);
  column->addWidget(plain("Or visit our website at:", appFont(14), kText));
  website_ = new LinkText(website, [openWebsite, website] { openWebsite(website); });
  column->addWidget(website_);
  // Closes through the route, so the card has to be shown as the top one, as showContactDialog
  // does.
  close_ = new CraftedButton({.label = UiString::plain("Close"), .onPressed = [this] { closeTopRoute(this); },
                              .labelColor = kBlue, .fontSize = 14, .transparent = true});
  column->addWidget(close_, 0, Qt::AlignRight);
}

// Paints its own dark rounded background, so the light texts stay readable under a light theme
// too.
void SupportContactCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // The half-pixel inset keeps the antialiased edge inside the widget.
  path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
  p.fillPath(path, QColor(0x1C, 0x22, 0x2E));
}

}  // namespace tenvora
