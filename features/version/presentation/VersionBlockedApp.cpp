/*
 * Lays out a standalone page in one centred column: the painted sign, a title, the message and two
 * buttons. The constructor fills in missing actions first and then builds the widgets, whose
 * callbacks go back through this object for the address, the actions and the colours. Those
 * callbacks capture this, which works because the widgets are its children.
 */
#include "features/version/presentation/VersionBlockedApp.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "features/version/domain/VersionGate.h"

namespace tenvora {
namespace {

const QColor kLightPrimary(0x21, 0x96, 0xF3);
const QColor kDarkPrimary(0x44, 0x8A, 0xFF);
const QColor kIconColour(0xFF, 0xAB, 0x40);
constexpr int kIconSize = 80;

// A device with a downward arrow: the update sign.
class UpdateSign : public QWidget {
 public:
  explicit UpdateSign(QWidget* parent) : QWidget(parent) { setFixedSize(kIconSize, kIconSize); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The sign is drawn on a 24-unit grid: 80 / 24 gives about 3.33 pixels a unit, so the 12 by 20
    // device becomes 40 by 66.7 pixels.
    const qreal s = kIconSize / 24.0;
    QPen pen(kIconColour, 2 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.drawRoundedRect(QRectF(6 * s, 2 * s, 12 * s, 20 * s), 2 * s, 2 * s);
    p.drawLine(QPointF(12 * s, 7 * s), QPointF(12 * s, 15 * s));
    QPainterPath head;
    // The tip lies at 15.5, half a unit below the shaft's end at 15, and the arms go 3 units up
    // and 3 out from it.
    head.moveTo(9 * s, 12.5 * s);
    head.lineTo(12 * s, 15.5 * s);
    head.lineTo(15 * s, 12.5 * s);
    p.drawPath(head);
  }
};

// Judges by the window background: lightness runs from 0 to 255, so a grey of 32 counts as dark
// and one of 240 as light.
bool systemIsDark(const QWidget* w) { return w->palette().color(QPalette::Window).lightness() < 128; }

}  // namespace

VersionBlockedApp::VersionBlockedApp(QString message, std::optional<std::string> downloadUrl, Actions actions,
                                     QWidget* parent)
    : QWidget(parent), downloadUrl_(std::move(downloadUrl)), actions_(std::move(actions)) {
  // Calling an empty std::function throws, so both actions get a default before a button can be
  // pressed; a caller may supply just one.
  if (!actions_.openDownload) actions_.openDownload = [](const auto& url) { return openDownloadUrl(url); };
  if (!actions_.exitApp) actions_.exitApp = [] { QCoreApplication::exit(0); };
  setWindowTitle(QString());
  setLocale(QLocale(QLocale::English, QLocale::UnitedStates));

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(24, 24, 24, 24);
  // This stretch and the equal one below the column keep it centred vertically.
  outer->addStretch();
  auto* column = new QVBoxLayout;
  column->setSpacing(0);
  outer->addLayout(column);
  outer->addStretch();

  auto* sign = new UpdateSign(this);
  column->addWidget(sign, 0, Qt::AlignHCenter);
  column->addSpacing(24);

  // A callable instead of a colour, so the palette is read at each call and not fixed at
  // construction.
  const auto textColour = [this] { return palette().color(QPalette::WindowText); };
  auto* title = new TextView(QStringLiteral("Update Required"), appFont(24, 700), textColour, this);
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  column->addSpacing(16);

  message_ = new TextView(message, appFont(16), textColour, this);
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  column->addWidget(message_);
  column->addSpacing(32);

  // The address is handed on even when absent; the default action then opens nothing and returns
  // false.
  upgrade_ = new CraftedButton({.label = QStringLiteral("UPGRADE NOW"),
                                .onPressed = [this] { actions_.openDownload(downloadUrl_); },
                                .backgroundColor = ColorRef([this] { return primaryColor(); }),
                                .labelColor = ColorRef(QColor(Qt::white)),
                                .fontSize = 14,
                                .fullWidth = true,
                                .padding = QMargins(8, 12, 8, 12)},
                               this);
  column->addWidget(upgrade_);
  column->addSpacing(12);
  exit_ = new CraftedButton({.label = QStringLiteral("Exit App"),
                             .onPressed = [this] { actions_.exitApp(); },
                             .labelColor = ColorRef([this] { return primaryColor(); }),
                             .fontSize = 14,
                             .fullWidth = true,
                             .padding = QMargins(8, 12, 8, 12),
                             .transparent = true},
                            this);
  column->addWidget(exit_);
}

QColor VersionBlockedApp::primaryColor() const { return systemIsDark(this) ? kDarkPrimary : kLightPrimary; }

}  // namespace tenvora
