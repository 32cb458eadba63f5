// Renders every component in both themes and both languages to PNG files under the build folder
// (renders/<component>-<theme>-<language>.png) so a reviewer can look at them.
#include <QEnterEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QRawFont>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "core/l10n/LocaleController.h"
#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/cards/AppListTile.h"
#include "core/ui/cards/CaptionedField.h"
#include "core/ui/cards/DashboardSection.h"
#include "core/ui/cards/IconHeaderPanel.h"
#include "core/ui/cards/InfoChip.h"
#include "core/ui/cards/OptionChip.h"
#include "core/ui/cards/PopupActionMenu.h"
#include "core/ui/cards/RoundedContainer.h"
#include "core/ui/cards/SectionCard.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/dialogs/SendMessageDialog.h"
#include "core/ui/fields/CraftedTextField.h"
#include "core/ui/fields/TextController.h"
#include "core/ui/messages/CraftedFlush.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/sheets/AppBottomSheetFrame.h"
#include "core/ui/stats/CountBadge.h"
#include "core/ui/stats/MenuTile.h"
#include "core/ui/stats/StatCard.h"
#include "core/ui/text/TitleTexts.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/widgets/LoadingAnimation.h"
#include "tests/core/ui/UiFixture.h"

namespace tenvora {
namespace {

// Translates at the moment of the call. Text made this way does not change later, so the language
// must be switched before a builder runs.
QString t(const char* key) { return translate(QString::fromLatin1(key)); }

// A page of the surface colour holding the views in a column.
QWidget* page(const QList<QWidget*>& views, int width, int spacing = 12) {
  // The host has no parent, so the caller owns it. The layout makes the views its children, and
  // deleting the host deletes them too.
  auto* host = new QWidget;
  host->setAutoFillBackground(true);
  auto* column = new QVBoxLayout(host);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(spacing);
  for (QWidget* v : views) column->addWidget(v);
  // Only the width is fixed. The height is left to the layout, which lets wrapped text in either
  // language take the lines it needs.
  host->setFixedWidth(width);
  return host;
}

QWidget* row(const QList<QWidget*>& views) {
  auto* w = new QWidget;
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(8);
  for (QWidget* v : views) l->addWidget(v);
  // The stretch takes the spare width, so the views stand at the left instead of being spread over
  // the row.
  l->addStretch(1);
  return w;
}

// Offscreen there is no real pointer, so an enter event is sent by hand. sendEvent delivers it
// before returning and takes no ownership, which is why a local event is fine.
void hover(QWidget* w) {
  QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
  QCoreApplication::sendEvent(w, &enter);
}

// A function and not a constant, so the label is translated anew for each language.
const StatItem roomsItem() { return {t("rooms"), t("rooms"), icons::room(), QColor(0x4CAF50)}; }
const StatItem tenantsItem() { return {t("tenants"), t("tenants"), icons::people(), QColor(0x2196F3)}; }

// Pairs a picture name with a builder. Nothing is built until the builder is called, so each call
// picks up the theme and language of that moment. The name becomes part of the file name and must
// be unique, or a later picture would overwrite an earlier one.
std::vector<std::pair<QString, std::function<QWidget*()>>> gallery() {
  return {
      {"buttons",
       [] {
         // Colours are passed as functions that read the theme when asked, while labels are
         // finished strings.
         auto* filled = new CraftedButton({.label = t("save"), .icon = icons::check(),
                                           .iconColor = [] { return theme().onPrimary; },
                                           .backgroundColor = [] { return theme().primary; },
                                           .labelColor = [] { return theme().onPrimary; }, .radius = 24});
         auto* outlined = new CraftedButton({.label = t("cancel"), .outlined = true});
         auto* loading = new CraftedButton({.label = t("backup"), .icon = icons::progress(), .isLoading = true});
         auto* disabled = new CraftedButton({.label = t("delete"), .icon = icons::deleteItem(), .disabled = true});
         // Placed straight into the page's column, not in a row, so that fullWidth has the whole
         // width to fill.
         auto* trailing = new CraftedButton({.label = t("settings"), .icon = icons::tune(),
                                             .trailingIcon = icons::chevronRight(), .fullWidth = true,
                                             .outlined = true, .elevated = true});
         return page({row({filled, outlined}), row({loading, disabled}), trailing}, 420);
       }},
      {"text-fields",
       [] {
         // Static because the fields hold pointers to these controllers and are drawn after this
         // lambda has returned. Their text also lasts from one build to the next.
         static TextController area, name("Abebe"), email;
         auto* unit = new CraftedTextField({.controller = &area, .hint = t("area"), .suffixText = t("sqm")});
         auto* prefixed = new CraftedTextField({.controller = &name, .hint = t("firstName"),
                                                .prefixIcon = icons::people()});
         auto* loading = new CraftedTextField({.controller = &email, .hint = t("email"), .suffixText = t("sqm"),
                                               .isLoading = true});
         // Shares the email controller with the loading field. Nothing writes to it, so both are
         // drawn empty.
         auto* invalid = new CraftedTextField({.controller = &email, .hint = t("email"),
                                               .validator = [](const QString&) -> std::optional<QString> {
                                                 // Returns a message whatever the text is, so the
                                                 // field is drawn in its error state.
                                                 return translate("pleaseWaitBeforeRecording");
                                               }});
         // The message appears only after validation has run, so it is started here before the
         // picture is taken.
         invalid->validate();
         return page({new CaptionedField(t("area"), unit), prefixed, loading, invalid}, 420);
       }},
      {"toasts",
       [] {
         auto* host = new QWidget;
         host->setAutoFillBackground(true);
         // No layout works out a size for this host, so it gets one by hand with room around the
         // toast.
         host->resize(520, 150);
         auto* success = new ToastView(host, t("paymentRecorded"), {}, systemClock());
         Q_UNUSED(success);
         return host;
       }},
      {"toast-error-loading",
       [] {
         auto* host = new QWidget;
         host->setAutoFillBackground(true);
         host->resize(520, 160);
         // Sets both flags to picture an error that is still loading. The pointer is not kept: the
         // toast hangs on the host it is given.
         new ToastView(host, t("backup"), {.isError = true, .isLoading = true}, systemClock());
         return host;
       }},
      {"toast-warning",
       [] {
         auto* host = new QWidget;
         host->setAutoFillBackground(true);
         host->resize(520, 150);
         new ToastView(host, t("pleaseWaitBeforeRecording"), {.isWarning = true}, systemClock());
         return host;
       }},
      {"flash-bars",
       [] {
         auto* host = new QWidget;
         host->setAutoFillBackground(true);
         host->resize(520, 130);
         // Built directly and not through CraftedFlush::show, so the picture needs no call to
         // dismiss().
         new FlashBar(host, t("manageTeamMembers"), {.isError = true}, systemClock());
         return host;
       }},
      {"flash-success",
       [] {
         auto* host = new QWidget;
         host->setAutoFillBackground(true);
         host->resize(520, 130);
         new FlashBar(host, t("paymentRecorded"), {}, systemClock());
         return host;
       }},
      {"sheet-titled",
       [] {
         static TextController name;
         auto* body = page({new CraftedTextField({.controller = &name, .hint = t("firstName")}),
                            new CraftedButton({.label = t("save"), .backgroundColor = [] { return theme().primary; },
                                               .labelColor = [] { return theme().onPrimary; }, .fullWidth = true,
                                               .radius = 24})},
                           420);
         // page() turned the fill on. Here it is turned off again so that the frame's own
         // background shows behind the content.
         body->setAutoFillBackground(false);
         auto* frame = new AppBottomSheetFrame(
             {.titleKey = "changePassword", .content = body, .headerIcon = SheetIcon{.icon = icons::tune()},
              .showDivider = true});
         // No parent layout asks for the height that goes with a width, so it is computed here.
         // The same step follows for the other sheet and the dialogs.
         frame->resize(420, frame->heightForWidth(420));
         return frame;
       }},
      {"sheet-handle",
       [] {
         auto* body = page({new SizedBodyText(t("removeTenantConfirmation"), Sizes::medium)}, 420);
         body->setAutoFillBackground(false);
         // Only the content is given: the frame without title, icon or divider.
         auto* frame = new AppBottomSheetFrame({.content = body});
         frame->resize(420, frame->heightForWidth(420));
         return frame;
       }},
      {"dialog",
       [] {
         // The title and note are handed over already translated, while the message and button
         // labels are bare translation keys.
         auto* d = new AppDialog({.title = t("delete"), .message = "removeTenantConfirmation",
                                  .note = t("pleaseWaitBeforeRecording"), .confirmLabel = "delete",
                                  .cancelLabel = "cancel", .accentColor = QColor(0xD32F2F),
                                  .icon = icons::deleteItem()});
         d->resize(460, d->heightForWidth(460));
         return d;
       }},
      {"dialog-actions",
       [] {
         // Uses a list of actions in place of the confirm and cancel labels, with one of the three
         // marked as primary.
         auto* d = new AppDialog({.title = t("backup"), .message = "pleaseWaitBeforeRecording",
                                  .gradientColors = {QColor(0x37B8FF), QColor(0x2196F3)}, .icon = icons::payments(),
                                  .actions = QList<DialogAction>{{.label = t("edit"), .icon = icons::tune()},
                                                                 {.label = t("delete"), .icon = icons::deleteItem()},
                                                                 {.label = t("save"), .icon = icons::check(),
                                                                  .isPrimary = true}}});
         d->resize(420, d->heightForWidth(420));
         return d;
       }},
      {"send-message",
       [] {
         static TextController message;
         // Set on every build because the controller is static. Otherwise the text of the first
         // language would stay in the pictures of the second.
         message.setText(t("pleaseWaitBeforeRecording"));
         auto* d = new SendMessageDialog({.title = "sendMessage", .controller = &message, .sendLabel = t("send"),
                                          .cancelLabel = t("cancel")});
         d->resize(460, d->heightForWidth(460));
         return d;
       }},
      {"stats",
       [] {
         // Puts the normal, stacked and loading cards side by side, so one picture shows how they
         // differ.
         auto* normal = new StatCard({.item = roomsItem(), .value = "24"});
         auto* stacked = new StatCard({.item = tenantsItem(), .value = "18", .stacked = true});
         auto* loading = new StatCard({.item = roomsItem(), .value = "0", .isLoading = true});
         auto* badge = new CountBadge(roomsItem(), "12");
         auto* badge2 = new CountBadge(tenantsItem(), "7", 6, 16);
         auto* tile = new MenuTile({.icon = icons::tune(), .activeIcon = icons::home(), .title = t("settings")});
         auto* hovered = new MenuTile({.icon = icons::logout(), .activeIcon = icons::logout(), .title = t("logout")});
         // Sent before the picture is taken, so this tile is drawn hovered next to the plain one
         // above it.
         hover(hovered);
         auto* loadingTile = new MenuTile({.icon = icons::tune(), .title = t("backup"), .isLoading = true});
         return page({row({normal, stacked, loading}), row({badge, badge2}), tile, hovered, loadingTile}, 440, 8);
       }},
      {"section-card",
       [] {
         // Fills the header, action row and body of one card together. The two option chips differ
         // in their flag, so both of their looks are in the picture.
         auto* card = new SectionCard(
             {.title = t("properties"), .icon = icons::building(), .showDivider = true,
              .headerTrailing = {new PopupActionMenu({})},
              .actionRow = {new CraftedButton({.label = t("edit"), .outlined = true}),
                            new CraftedButton({.label = t("save"), .backgroundColor = [] { return theme().primary; },
                                               .labelColor = [] { return theme().onPrimary; }})},
              .body = {new InfoChip({.icon = icons::payments(), .text = "12,500 Br", .label = t("rent")}),
                       new InfoChip({.icon = icons::room(), .text = t("rooms"),
                                     .borderColor = [] { return theme().primary; }, .emphasised = true}),
                       row({new RoundedContainer({.text = t("floors"), .icon = icons::building()}),
                            new OptionChip(t("sites"), icons::home(), true, {}),
                            new OptionChip(t("buildings"), icons::building(), false, {})})},
              .bodyPadding = QMargins(12, 12, 12, 12)});
         return page({card}, 460);
       }},
      {"list-tiles",
       [] {
         auto* title = new TextView(t("tenants"), appFont(14, 700), [] { return theme().onSurface; });
         auto* subtitle = new TextView(t("removeTenantConfirmation"), appFont(12),
                                       [] { return withOpacity(theme().onSurface, 0.6); });
         // The tile gets ready-made views for its leading, title, subtitle and trailing places.
         // The subtitle is a long sentence, which puts intrinsicHeight to use.
         auto* tile = new AppListTile({.hasShadow = true, .leading = new IconView(icons::people(), 28, [] {
                                         return theme().primary;
                                       }), .title = title, .subtitle = subtitle,
                                       .trailing = new PopupActionMenu({}), .intrinsicHeight = true});
         auto* dash = new DashboardSection(t("dashboard"), icons::home(),
                                           {new StatCard({.item = tenantsItem(), .value = "18"})});
         return page({tile, dash, new BoldTitleText(t("totalRevenue"))}, 440);
       }},
      {"icon-header-panel",
       [] {
         auto* panel = new IconHeaderPanel({.icon = icons::building(), .title = t("properties"),
                                            .subtitle = t("manageTeamMembers"),
                                            .children = {new CraftedButton({.label = t("confirm"), .fullWidth = true,
                                                                            .outlined = true})}});
         return page({panel}, 420);
       }},
      {"loading-animation",
       [] {
         auto* animation = new LoadingAnimation(140);
         // Picks one frame by number, so the picture does not depend on how long the animation has
         // run. The page leaves 180 - 2 * 16 = 148 pixels inside its margins, enough for the 140
         // asked for.
         animation->showFrame(12);
         return page({animation}, 180);
       }},
  };
}

class RenderGallery : public test::UiFixture {
 protected:
  // Language and theme belong to the whole process, so they are set back to English and light for
  // the tests that follow. This runs even when an assertion ends a test early.
  void TearDown() override {
    test::runTask(LocaleController::instance().switchLocale(AppLocale::en));
    applyTheme(*qApp, true);
    UiFixture::TearDown();
  }
};

TEST_F(RenderGallery, EthiopicFaceIsLoaded) {
  // The fonts have to be registered before the family list is read, so a failure here stops the
  // test.
  ASSERT_TRUE(loadAppFonts());
  const QStringList families = QFontDatabase::families();
  // Qt quietly substitutes another font for an unknown family. The name is therefore checked by
  // itself, before the glyph lookup below.
  EXPECT_TRUE(families.contains("Noto Sans Ethiopic"));
  QFont ethiopic("Noto Sans Ethiopic");
  EXPECT_TRUE(QFontMetrics(ethiopic).inFontUcs4(0x12AD));  // ክ
}

// Walks 2 languages, 2 themes and 17 components, which makes 68 pictures when every one succeeds.
TEST_F(RenderGallery, EveryComponentInBothThemesAndLanguages) {
  int written = 0;
  for (AppLocale locale : {AppLocale::en, AppLocale::am}) {
    // Switched before gallery() is called, because the builders translate their labels as they
    // run.
    test::runTask(LocaleController::instance().switchLocale(locale));
    for (bool light : {true, false}) {
      applyTheme(*qApp, light);
      // The list is a temporary that the range loop keeps alive until its end, so references to
      // its elements stay valid.
      for (auto& [name, build] : gallery()) {
        // The built widget has no parent, so this pointer owns it and frees it with its children
        // before the next one is built.
        std::unique_ptr<QWidget> widget(build());
        // Gives names such as \"buttons-light-\" followed by the language's enum name. That name
        // is passed with its length, so it need not end in a zero byte.
        const QString file = QStringLiteral("%1-%2-%3").arg(name, light ? "light" : "dark",
                                                            QString::fromUtf8(enumName(locale).data(), qsizetype(enumName(locale).size())));
        const QImage image = test::renderToPng(widget.get(), file, theme().surface);
        // A missing picture ends the whole test here, since the pixel reads below need a real
        // image.
        ASSERT_FALSE(image.isNull()) << file.toStdString();
        // Not a blank picture: more than one colour is drawn.
        QSet<QRgb> colours;
        // Looks at every third pixel in both directions, about 140 a row on a page 420 wide, and
        // stops at the third colour. A normal picture therefore ends the search early.
        for (int y = 0; y < image.height() && colours.size() < 3; y += 3)
          for (int x = 0; x < image.width() && colours.size() < 3; x += 3) colours.insert(image.pixel(x, y));
        // Asks for three different values. A flat fill gives one, and a fill with a single solid
        // shape gives two.
        EXPECT_GE(colours.size(), 3) << file.toStdString();
        ++written;
      }
    }
  }
  // With an empty gallery the loops would check nothing and pass, so at least one picture must
  // have been written.
  EXPECT_GT(written, 0);
}

}  // namespace
}  // namespace tenvora
