/*
 * Builds the help page as one scrollable form: a grid of social tiles, a chat card and a call card
 * that folds open. The constructor creates the widgets from the contact lists in state_ and wires
 * each tap to one of the asynchronous openers, which report failures themselves. After that the
 * only thing that changes is state_.callCardExpanded. toggleCallCard() flips it and
 * refreshCallCard() carries it over to the subtitle, the arrow and the list of lines, so the three
 * stay in step.
 */
#include "features/support/presentation/HelpSupportPage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <utility>

#include "core/ui/assets/ControlAssets.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/SurfaceBox.h"
#include "features/auth/presentation/widgets/AuthAssets.h"
#include "features/auth/presentation/widgets/IllustratedFormScaffold.h"
#include "features/support/presentation/SupportLinks.h"

namespace tenvora {
namespace {

constexpr int kTileMaxWidth = 200;
constexpr int kGridGap = 12;

// One colour function serves both parts: the icon gets it as it is, the square behind it gets it
// at 15 percent opacity. Both read it when called, so they follow the theme together.
QWidget* iconSquare(const UiIcon& icon, int iconSize, int box, std::function<QColor()> color) {
  auto* square = new SurfaceBox;
  square->setFill([color] { return withOpacity(color(), 0.15); });
  square->setRadii(CornerRadii::all(12));
  square->setFixedSize(box, box);
  auto* l = new QHBoxLayout(square);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(new IconView(icon, iconSize, color), 0, Qt::AlignCenter);
  return square;
}

// Sets the pointing hand for a card that reacts to taps; the caller still has to set the tap
// handler, or restore the arrow if the card as a whole is not tappable.
SurfaceBox* roundedCard(qreal radius) {
  auto* card = new SurfaceBox;
  card->setFill([] { return cardSurfaceColor(); });
  card->setRadii(CornerRadii::all(radius));
  card->setCursor(Qt::PointingHandCursor);
  return card;
}

TextView* heading(const QString& text) {
  return new TextView(text, appFont(16, 600), [] { return theme().onSurface; });
}

// A generic picture of ours for each platform (what it is used for), not its brand mark.
UiIcon platformIcon(const QString& platform) {
  // Names are compared exactly, including case, with the platform names from socialLinks(). A
  // platform added there needs a row here to get its own picture.
  static const std::pair<const char*, const char*> kIcons[] = {{"LinkedIn", "support/briefcase"},
                                                                {"YouTube", "support/play_video"},
                                                                {"TikTok", "support/music_note"},
                                                                {"Facebook", "people"},
                                                                {"Instagram", "support/camera"},
                                                                {"Telegram", "send"}};
  for (const auto& [name, icon] : kIcons)
    if (platform == QLatin1String(name)) return {QString::fromLatin1(icon)};
  // Reached for a platform without a row in the table, so a new link still shows an icon.
  return icons::message();
}

QWidget* brandMark(const SocialLink& link) {
  auto* box = new SurfaceBox;
  // Copied out of the link because the colour functions below outlive this call, while the link is
  // just a reference to the caller's object.
  const QColor color = link.color;
  box->setFill([color] { return withOpacity(color, 0.15); });
  box->setRadii(CornerRadii::all(14));
  box->setFixedSize(52, 52);
  auto* l = new QHBoxLayout(box);
  l->setContentsMargins(0, 0, 0, 0);
  // The black platform colour turns white on the dark theme's tiles.
  l->addWidget(new IconView(platformIcon(link.platform), 32,
                            [color] { return color == QColor("#000000") && theme().dark ? QColor(Qt::white) : color; }),
               0, Qt::AlignCenter);
  return box;
}

}  // namespace

// The three asset sets are registered before any widget is made, so icons and pictures can be
// found when the widgets below ask for them.
HelpSupportPage::HelpSupportPage(SupportPageDeps deps, QWidget* parent) : QWidget(parent), deps_(std::move(deps)) {
  ensureControlAssets();
  ensureAuthAssets();
  ensureSupportAssets();
  QList<QWidget*> fields;
  fields << heading(QStringLiteral("Follow Us"));

  auto* grid = new QWidget;
  auto* gridLayout = new QGridLayout(grid);
  gridLayout->setContentsMargins(0, 0, 0, 0);
  gridLayout->setSpacing(kGridGap);
  // Tiles fill the grid row by row: index 4 goes to row 4 / 3 = 1 and column 4 % 3 = 1. Six links
  // make two full rows; a seventh would start a third.
  const int columns = 3;
  for (size_t i = 0; i < state_.socialLinks.size(); ++i) {
    const SocialLink link = state_.socialLinks[i];
    auto* tile = roundedCard(20);
    tile->setMaximumWidth(kTileMaxWidth);
    tile->setMinimumHeight(140);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(8, 12, 8, 12);
    column->setSpacing(6);
    column->addWidget(brandMark(link), 0, Qt::AlignHCenter);
    auto* name = new TextView(link.platform, appFont(14, 600), [] { return theme().onSurface; });
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);
    auto* description = new TextView(link.description, appFont(12), [] { return withOpacity(theme().onSurface, 0.6); });
    description->setAlignment(Qt::AlignCenter);
    description->setWordWrap(true);
    column->addWidget(description);
    // The address is copied into the handler, which runs long after this loop has ended. The
    // returned task is dropped on purpose, as openSocialLink() shows its own error toast.
    tile->setOnTap([this, url = link.url] { (void)openSocialLink(this, url); });
    gridLayout->addWidget(tile, int(i) / columns, int(i) % columns);
    // Kept in the order of state_.socialLinks, so index i in both refers to the same platform.
    socialTiles_.push_back(tile);
  }
  fields << grid;
  // An empty widget serves as extra space because the form takes a list of widgets, not layout
  // spacing.
  auto* gap = new QWidget;
  gap->setFixedHeight(8);
  fields << gap << heading(QStringLiteral("Quick Actions"));

  auto* chat = roundedCard(16);
  auto* chatRow = new QHBoxLayout(chat);
  chatRow->setContentsMargins(14, 12, 14, 12);
  chatRow->setSpacing(12);
  chatRow->addWidget(iconSquare(icons::message(), 22, 44, [] { return theme().primary; }));
  auto* chatTexts = new QVBoxLayout;
  chatTexts->addWidget(new TextView(QStringLiteral("Live Chat"), appFont(15, 600), [] { return theme().onSurface; }));
  chatTexts->addWidget(new TextView(QStringLiteral("Chat with our support team"), appFont(13),
                                    [] { return withOpacity(theme().onSurface, 0.6); }));
  chatRow->addLayout(chatTexts, 1);
  chatRow->addWidget(new IconView(icons::chevronRight(), 20, [] { return theme().hint; }));
  chat->setOnTap([this] { (void)openSupportChat(this); });
  chat_ = chat;
  fields << chat;

  auto* call = roundedCard(16);
  // The card itself has no tap handler, so the hand set by roundedCard() is taken back; the header
  // and the rows set their own.
  call->setCursor(Qt::ArrowCursor);
  auto* callColumn = new QVBoxLayout(call);
  callColumn->setContentsMargins(14, 12, 14, 12);
  callColumn->setSpacing(8);
  // The header is a separate box so that a tap on it folds the card, while a tap on a row below
  // places a call. Its transparent fill lets the card's colour show through.
  auto* header = new SurfaceBox;
  header->setFill([] { return QColor(Qt::transparent); });
  header->setCursor(Qt::PointingHandCursor);
  header->setOnTap([this] { toggleCallCard(); });
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(0, 0, 0, 0);
  headerRow->setSpacing(12);
  headerRow->addWidget(iconSquare(icons::phone(), 22, 44, [] { return theme().tertiary; }));
  auto* callTexts = new QVBoxLayout;
  callTexts->addWidget(new TextView(QStringLiteral("Call Us"), appFont(15, 600), [] { return theme().onSurface; }));
  // Created empty; the text is set by refreshCallCard() at the end of the constructor and after
  // each toggle.
  callSubtitle_ = new TextView({}, appFont(13), [] { return withOpacity(theme().onSurface, 0.6); });
  callTexts->addWidget(callSubtitle_);
  headerRow->addLayout(callTexts, 1);
  callArrow_ = new IconView(icons::expandMore(), 24, [] { return theme().onSurface; });
  headerRow->addWidget(callArrow_);
  callHeader_ = header;
  callColumn->addWidget(header);

  // All the rows sit in one container, so folding the card hides or shows them with a single call.
  lineList_ = new QWidget;
  auto* lines = new QVBoxLayout(lineList_);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(8);
  for (const SupportLine& line : state_.supportLines) {
    auto* row = new SurfaceBox;
    row->setFill([] { return withOpacity(theme().tertiary, 0.06); });
    row->setRadii(CornerRadii::all(12));
    row->setCursor(Qt::PointingHandCursor);
    auto* r = new QHBoxLayout(row);
    r->setContentsMargins(10, 8, 10, 8);
    r->setSpacing(10);
    r->addWidget(iconSquare(icons::phone(), 18, 36, [] { return theme().tertiary; }));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(new TextView(line.label, appFont(12, 500), [] { return withOpacity(theme().onSurface, 0.6); }));
    texts->addWidget(new TextView(line.number, appFont(15, 600), [] { return theme().tertiary; }));
    r->addLayout(texts, 1);
    r->addWidget(new IconView(icons::chevronRight(), 18, [] { return theme().hint; }));
    // Each row's handler holds its own copy of the number, the same text that the row displays.
    row->setOnTap([this, number = line.number] { (void)callSupportNumber(this, number); });
    lines->addWidget(row);
    lineRows_.push_back(row);
  }
  callColumn->addWidget(lineList_);
  fields << call;

  auto* frame = new IllustratedFormScaffold({.titleKey = QStringLiteral("Help & Support"),
                                             .subtitleKey = QStringLiteral("We're here to help you"),
                                             .fields = fields,
                                             .showBack = deps_.canPop,
                                             .onBack = deps_.pop,
                                             .opensAtTop = true});
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(frame);
  // Must come last: it uses callSubtitle_, callArrow_ and lineList_, which are null until the code
  // above has created them. It brings the new widgets in line with the initial state.
  refreshCallCard();
}

// Open with two lines it gives "2 contact options"; folded it gives the first line's number, so a
// contact is visible without opening the card. With no lines the folded text is empty, which also
// keeps front() from being called on an empty list.
QString HelpSupportPage::callCardSubtitle() const {
  if (state_.callCardExpanded) return QString::number(state_.supportLines.size()) + QStringLiteral(" contact options");
  return state_.supportLines.empty() ? QString() : state_.supportLines.front().number;
}

// The flag changes first, since refreshCallCard() derives everything it shows from it.
void HelpSupportPage::toggleCallCard() {
  state_.callCardExpanded = !state_.callCardExpanded;
  refreshCallCard();
}

// The single place where the flag reaches the widgets; a further part that depends on it belongs
// here. The half turn makes the downward arrow point up while the card is open.
void HelpSupportPage::refreshCallCard() {
  callSubtitle_->setPlainText(callCardSubtitle());
  callArrow_->setRotation(state_.callCardExpanded ? 180 : 0);
  lineList_->setVisible(state_.callCardExpanded);
}

}  // namespace tenvora
