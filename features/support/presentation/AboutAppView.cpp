/*
 * Builds the about view and wraps it in a card for a modal dialog. The constructor does nearly all
 * the work: it reads the application version once and lays out either an error text or the full
 * content, and both end in the close button. Taps then go to the clipboard, to the web site or,
 * through deps_.push, to another page. Opening the web site is asynchronous, so that path has to
 * allow for the view being closed before the result arrives.
 */
#include "features/support/presentation/AboutAppView.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/links/LinkOpeners.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/Shapes.h"
#include "core/ui/widgets/WrapLayout.h"
#include "features/lease/domain/rent/ContractRows.h"
#include "features/support/domain/SupportContacts.h"

namespace tenvora {
namespace {

constexpr char kAboutPicture[] = ":/tenvora/images/splash.png";
// Limits both the view and the card around it; the card adds no margins, so the two widths agree.
constexpr int kAboutMaxWidth = 400;

// The picture in a rounded box with a soft shadow; a plain mark when the picture cannot be loaded.
class AboutPicture : public QWidget {
 public:
  // The widget is larger than the 100 by 100 box that is painted at (8, 4): 8 remain on the left
  // and right, 4 above and 20 below, which gives the shadow room inside the widget's own area.
  AboutPicture() : picture_(kAboutPicture) { setFixedSize(116, 124); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(8, 4, 100, 100);
    QPainterPath path;
    path.addRoundedRect(box, 20, 20);
    // The shadow comes before the clip is set further down; clipped to the path, the part outside
    // the box would be lost.
    paintSoftShadow(p, path, {withOpacity(theme().primary, 0.2), 4, 16});
    if (picture_.isNull()) {
      p.fillPath(path, theme().primary);
      p.setPen(theme().onPrimary);
      p.setFont(appFont(40, 700));
      p.drawText(box, Qt::AlignCenter, QStringLiteral("T"));
      return;
    }
    // The clip gives the picture its round corners. The image is scaled to fill the square box, so
    // one that is not square is stretched.
    p.setClipPath(path);
    p.drawImage(box, picture_);
  }

 private:
  QImage picture_;
};

}  // namespace

// Puts the name on one line: line breaks become spaces, then simplified() trims the ends and joins
// runs of white space. With 2025, "My\nApp" and "All rights reserved" the result is "© 2025 My App
// All rights reserved".
QString AboutAppView::copyrightLine(int year, const QString& appName, const QString& allRightsReserved) {
  QString name = appName;
  name.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
  // The year goes in first and the two texts together in one call, so a "%3" inside the name is
  // kept as text and not taken for a place marker.
  return QStringLiteral("© %1 %2 %3").arg(year).arg(name.simplified(), allRightsReserved);
}

// The year is taken from the clock in deps_, not from the system directly, so a supplied clock
// decides what is shown.
QString AboutAppView::copyrightText() const {
  return copyrightLine(calendarYearOf(deps_.clock->now()), translate("appName"), translate("allRightsReserved"));
}

AboutAppView::AboutAppView(SupportPageDeps deps, QWidget* parent) : QWidget(parent), deps_(std::move(deps)) {
  // Runs before AboutPicture is created, because that widget loads its image from a resource path
  // in its constructor.
  ensureSupportAssets();
  setMaximumWidth(kAboutMaxWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(0);
  const QString version = QCoreApplication::applicationVersion();
  // An empty version selects the short layout: versionText_ stays empty and chips_ gets no
  // entries, so code that uses them must expect that. The close button is built after the branch
  // and exists in both cases.
  versionError_ = version.isEmpty();
  if (versionError_) {
    auto* failed = new TextView(QStringLiteral("Could not load app information."), appFont(14),
                                [] { return theme().onSurface; });
    failed->setAlignment(Qt::AlignCenter);
    failed->setContentsMargins(20, 20, 20, 20);
    column->addWidget(failed);
  } else {
    // Set before the chip is built, since the chip takes it as its label and copyVersion() later
    // puts the same text on the clipboard.
    versionText_ = translate("version") + " " + version;
    column->addWidget(new AboutPicture, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    // Colours are passed as functions here and below, so the theme is read when they are called
    // and not fixed at construction.
    auto* name = new TextView({}, appFont(22, 700), [] { return theme().onSurface; });
    name->setTextKey("appName");
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);
    column->addSpacing(4);
    auto* subtitle = new TextView({}, appFont(14, 500), [] { return withOpacity(theme().onSurface, 0.6); });
    subtitle->setTextKey("appSubtitle");
    subtitle->setAlignment(Qt::AlignCenter);
    column->addWidget(subtitle);
    column->addSpacing(4);
    auto* chip = new CraftedButton({.label = versionText_,
                                    .onPressed = [this] { copyVersion(); },
                                    .icon = icons::info(),
                                    .iconColor = [] { return theme().primary; },
                                    .iconSize = 14,
                                    .trailingIcon = icons::sheetTitle(),
                                    .trailingIconColor = [] { return theme().primary; },
                                    .backgroundColor = [] { return withOpacity(theme().primary, 0.1); },
                                    .labelColor = [] { return theme().onSurface; },
                                    .fontSize = 12,
                                    .fontWeight = 500,
                                    .height = 28,
                                    .radius = 6,
                                    .tooltip = UiString("copied")});
    column->addWidget(chip, 0, Qt::AlignHCenter);
    column->addSpacing(4);
    // Shows just the host, without scheme or path, while a tap opens the full address from deps_.
    auto* site = new CraftedButton({.label = QUrl(deps_.websiteUrl).host(),
                                    .onPressed = [this] { openWebsite(); },
                                    .icon = icons::home(),
                                    .iconColor = [] { return theme().primary; },
                                    .iconSize = 14,
                                    .labelColor = [] { return theme().primary; },
                                    .fontSize = 12,
                                    .fontWeight = 500,
                                    .height = 26,
                                    .transparent = true});
    column->addWidget(site, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    // The chips wrap onto a second line rather than cut their labels.
    auto* chipsBox = new QWidget;
    auto* chipsRow = new WrapLayout(chipsBox, 6, 6);
    chipsRow->setAlignment(Qt::AlignHCenter);
    // Translation keys paired with routes. The routes must match the paths used in
    // registerSupportPages(), as nothing here checks that a page exists.
    const std::pair<const char*, const char*> links[] = {
        {"privacyPolicy", "/privacy-policy"}, {"termsOfService", "/terms-service"}, {"helpAndSupport", "/help-support"}};
    for (const auto& [key, path] : links) {
      auto* c = new CraftedButton({.label = UiString(key),
                                   .onPressed = [this, route = std::string(path)] {
                                     // push is optional; without it a tap on the chip does
                                     // nothing. The route was copied into a string owned by the
                                     // handler.
                                     if (deps_.push) deps_.push(route);
                                   },
                                   .icon = icons::chevronRight(),
                                   .iconColor = [] { return theme().primary; },
                                   .iconSize = 15,
                                   .borderColor = [] { return withOpacity(theme().primary, 0.4); },
                                   .labelColor = [] { return theme().primary; },
                                   .fontSize = 13,
                                   .height = 30,
                                   .radius = 15,
                                   .outlined = true});
      // Filled in the order of the table above: privacy, terms, help. Readers of chips() that go
      // by index depend on it.
      chips_.push_back(c);
      chipsRow->addWidget(c);
    }
    column->addWidget(chipsBox);
    column->addSpacing(12);
    auto* copyright = new TextView(copyrightText(), appFont(12), [] { return withOpacity(theme().onSurface, 0.6); });
    copyright->setAlignment(Qt::AlignCenter);
    copyright->setWordWrap(true);
    column->addWidget(copyright);
  }
  column->addSpacing(16);
  // closeTopRoute() is given this view as its context, so the button needs no pointer to the
  // dialog that holds it.
  close_ = new CraftedButton({.label = UiString("close"),
                              .onPressed = [this] { closeTopRoute(this); },
                              .backgroundColor = [] { return theme().primary; },
                              .labelColor = [] { return theme().onPrimary; },
                              .fontSize = 13,
                              .height = 40,
                              .fullWidth = true,
                              .radius = 12});
  column->addWidget(close_);
}

// Copies the whole label, such as "Version 1.2.3", and not the bare number. The clipboard pointer
// is checked before use, and the toast is built from two translated words.
void AboutAppView::copyVersion() {
  if (auto* clipboard = QGuiApplication::clipboard()) clipboard->setText(versionText_);
  showToast(this, translate("copied") + " " + translate("version"));
}

void AboutAppView::openWebsite() {
  QPointer<AboutAppView> self(this);
  // The lambda captures nothing and takes its values as parameters, because parameters are copied
  // into the coroutine's frame. Captures would live in the temporary lambda object and be gone
  // once the coroutine resumes after its first wait.
  [](QPointer<AboutAppView> view, QString address) -> QCoro::Task<> {
    const bool opened = co_await openExternalAddress(address, linkSchemes::web, true);
    // The guarded pointer turns null if the view was destroyed during the wait; the toast is then
    // skipped, as it has no widget to appear over.
    if (!opened && view) showToast(view, translate("cannotOpenUrl"), {.isError = true});
  }(self, deps_.websiteUrl);
}

// A card for the view: rounded 20, on the card colour.
class AboutDialogCard : public QWidget {
 public:
  explicit AboutDialogCard(QWidget* content) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // Adding the content to the layout makes it a child of the card, which then deletes it
    // together with itself.
    l->addWidget(content);
  }

 protected:
  // Fills the rounded shape by hand and leaves the corners unpainted. The colour is fetched on
  // each paint, so a theme change shows at the next repaint.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 20, 20);
    p.fillPath(path, cardSurfaceColor());
  }
};

// The view is created without a parent and gets one from the card; the card itself is handed to
// showAppDialog().
void showAboutAppDialog(QWidget* context, SupportPageDeps deps) {
  auto* card = new AboutDialogCard(new AboutAppView(std::move(deps)));
  card->setMaximumWidth(kAboutMaxWidth);
  const DialogRouteOptions options{.dismissible = true};
  (void)showAppDialog(context, card, options);
}

}  // namespace tenvora
