/*
 * Shows the logo growing while the title and slogan fade in, then moves on to the home or login
 * page. The first show event queues onFirstFrame, which starts the logo animation and three
 * single-shot timers together, so every delay counts from the same moment. Each step of the logo
 * animation sets logoEdge_ and calls relayout, which places the logo and texts anew around that
 * size. The hold timer ends the screen through deps_.go.
 */
#include "app/splash/SplashScreen.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "app/resources/AppAssets.h"
#include "core/ui/motion/Curves.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {

// A text of the splash: a key, re-read on a language change, painted in at most maxLines lines
// with an ellipsis, in the on-surface colour at an opacity.
class SplashText : public QWidget {
 public:
  // Filled by position in the SplashScreen constructor, so a change in the order of these fields
  // changes what the numbers there mean.
  struct Style {
    qreal size;
    int weight;
    bool italic = false;
    qreal opacity;
    qreal lineHeight;
    qreal letterSpacing = 0;
    bool shadow = false;
    int maxLines = 0;  // 0: unlimited
  };
  SplashText(QString key, Style style, QWidget* parent) : QWidget(parent), key_(std::move(key)), style_(style) {
    language_ = onUiTextsChanged([this] {
      // Both caches depend on the wording, so they are dropped before the widget is measured or
      // painted again.
      laidOut_.clear();
      natural_ = -1;
      updateGeometry();
      update();
    });
    connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
  }
  void setAlignment(Qt::Alignment a) { alignment_ = a; update(); }
  QString text() const { return uiText(key_); }
  QFont textFont() const {
    QFont f = appFont(style_.size, style_.weight);
    f.setItalic(style_.italic);
    if (style_.letterSpacing > 0) f.setLetterSpacing(QFont::AbsoluteSpacing, style_.letterSpacing);
    return f;
  }
  // The lines for a width, cut to maxLines with an ellipsis. The growing logo lays the page out on
  // every frame, at a handful of widths: each width is shaped once per language.
  QStringList lines(int width) const {
    if (const auto it = laidOut_.constFind(width); it != laidOut_.constEnd()) return it.value();
    QStringList out = shape(width);
    laidOut_.insert(width, out);
    return out;
  }
  // The fixed distance between line tops, rounded up so that lines do not lose a fraction: 36 at
  // 1.05 gives 37.8, so 38; 18 at 1.2 gives 21.6, so 22.
  int lineStep() const { return int(std::ceil(style_.size * style_.lineHeight)); }
  // Uses the same cached lines as painting, so the measured height matches what is drawn. The
  // width is raised to at least 1 because a layout can ask with zero or less.
  int heightFor(int width) const { return int(lines(std::max(width, 1)).size()) * lineStep(); }
  // The widest line when only explicit line breaks split the text, plus 2 px of slack so that
  // rounding does not force a wrap. It is measured once per language; -1 means not yet measured.
  int naturalWidth() const {
    if (natural_ < 0) {
      int w = 0;
      for (const QString& l : text().split('\n')) w = std::max(w, QFontMetrics(textFont()).horizontalAdvance(l));
      natural_ = w + 2;
    }
    return natural_;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(textFont());
    const QStringList ls = lines(width());
    int y = 0;
    for (const QString& l : ls) {
      const QRect r(0, y, width(), lineStep());
      // The shadow is the same line drawn 4 px lower, and it must come first so that the text
      // covers it.
      if (style_.shadow) {
        p.setPen(withOpacity(Qt::black, 0.06));
        p.drawText(r.translated(0, 4), int(alignment_ | Qt::AlignVCenter), l);
      }
      p.setPen(withOpacity(theme().onSurface, style_.opacity));
      p.drawText(r, int(alignment_ | Qt::AlignVCenter), l);
      y += lineStep();
    }
  }

 private:
  QString key_;
  Style style_;
  // Breaks the text with Qt's line layout and keeps plain strings, trimmed because a wrapped line
  // can end in the space it broke at.
  QStringList shape(int width) const {
    QStringList out;
    const QString t = text();
    QTextLayout layout(t, textFont());
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      out << t.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (style_.maxLines > 0 && out.size() > style_.maxLines) {
      // The last allowed line takes all the remaining text, so the ellipsis falls where the width
      // ends: with maxLines 2 and four lines, the first is kept and lines two to four are joined
      // and cut to fit.
      const QString rest = QStringList(out.mid(style_.maxLines - 1)).join(' ');
      out = out.mid(0, style_.maxLines - 1);
      out << QFontMetrics(textFont()).elidedText(rest, Qt::ElideRight, width);
    }
    return out;
  }

  Qt::Alignment alignment_ = Qt::AlignLeft;
  mutable QHash<int, QStringList> laidOut_;
  mutable int natural_ = -1;
  Subscription language_;
};

namespace {
constexpr int kTextGap = 4;
constexpr int kColumnGap = 16;
constexpr int kSloganInset = 36;
constexpr int kNarrowTextInset = 48;
constexpr int kRowReserve = 64;
constexpr int kMinTextBox = 120;
}  // namespace

// Creates everything hidden or stopped; no timer or animation runs until the first show.
SplashScreen::SplashScreen(Deps deps, QWidget* parent) : QWidget(parent), deps_(std::move(deps)) {
  ensureAppAssets();
  titleBox_ = new QWidget(this);
  name_ = new SplashText("appName", {36, 800, false, 0.95, 1.05, 0.6, true, 2}, titleBox_);
  subtitle_ = new SplashText("appSubtitle", {18, 600, false, 0.80, 1.2, 0, false, 2}, titleBox_);
  sloganText_ = new SplashText("slogan", {20, 400, true, 0.72, 1.35, 0, false, 0}, this);
  sloganText_->setAlignment(Qt::AlignHCenter);

  // One effect on titleBox_ fades the name and subtitle together. Opacity 0 hides the texts but
  // leaves them in the layout, so nothing jumps when they appear.
  titleOpacity_ = new QGraphicsOpacityEffect(titleBox_);
  titleOpacity_->setOpacity(0);
  titleBox_->setGraphicsEffect(titleOpacity_);
  sloganOpacity_ = new QGraphicsOpacityEffect(sloganText_);
  sloganOpacity_->setOpacity(0);
  sloganText_->setGraphicsEffect(sloganOpacity_);
  titleFade_ = new QPropertyAnimation(titleOpacity_, "opacity", this);
  sloganFade_ = new QPropertyAnimation(sloganOpacity_, "opacity", this);
  for (auto* fade : {titleFade_, sloganFade_}) {
    fade->setDuration(int(kTextFade.count()));
    fade->setEasingCurve(easeOutCurve());
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // Fully shown: the effect is no longer needed.
    connect(fade, &QAbstractAnimation::finished, this, [fade] {
      if (auto* effect = qobject_cast<QGraphicsEffect*>(fade->targetObject())) effect->setEnabled(false);
    });
  }

  // logoGrow_ is a member with a parent. It is destroyed before the QWidget base deletes its
  // children and removes itself from the parent then, so it is not deleted twice.
  logoGrow_.setParent(this);
  logoGrow_.setDuration(int(kLogoGrow.count()));
  logoGrow_.setEasingCurve(cubicCurve(0.215, 0.61, 0.355, 1.0));
  connect(&logoGrow_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    logoEdge_ = v.toReal();
    relayout();
  });

  for (QTimer* t : {&title_, &slogan_, &hold_}) t->setSingleShot(true);
  title_.setInterval(kTitleDelay);
  slogan_.setInterval(kSloganDelay);
  hold_.setInterval(deps_.hold);
  connect(&title_, &QTimer::timeout, this, [this] { onTitleTimer(); });
  connect(&slogan_, &QTimer::timeout, this, [this] { onSloganTimer(); });
  connect(&hold_, &QTimer::timeout, this, [this] { onHoldTimer(); });
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
}

// At a width of 1000 the logo grows from 350 to 525. From about 1006 px on, the limit of 352
// applies and the growth stays at 352 to 528.
qreal SplashScreen::logoSize(qreal width, bool shown) {
  qreal s = std::min(0.35 * width, 352.0);
  if (shown) s *= 1.5;
  return std::min(s, 0.6 * width);
}

void SplashScreen::showEvent(QShowEvent*) {
  // A widget can be shown again after being hidden; the sequence must start only once.
  if (started_) return;
  started_ = true;
  // After the first frame has been drawn.
  QTimer::singleShot(0, this, [this] { onFirstFrame(); });
}

void SplashScreen::onFirstFrame() {
  if (logoShown_) return;
  // Set before the animation starts, because resizeEvent reads it to choose between the small and
  // the grown size.
  logoShown_ = true;
  logoGrow_.setStartValue(logoSize(width(), false));
  logoGrow_.setEndValue(logoSize(width(), true));
  logoGrow_.start();
  title_.start();
  slogan_.start();
  hold_.start();
}

void SplashScreen::onTitleTimer() {
  titleShown_ = true;
  titleFade_->start();
}

void SplashScreen::onSloganTimer() {
  sloganShown_ = true;
  sloganFade_->start();
}

void SplashScreen::onHoldTimer() {
  // Leaves once: a hold ended early (the harness) must not navigate again when its timer fires later.
  if (left_) return;
  // Set before go is called, so that a second call during the navigation returns at once.
  left_ = true;
  hold_.stop();
  // Without a signedIn callback the user counts as signed out and goes to the login page.
  if (deps_.go) deps_.go(deps_.signedIn && deps_.signedIn() ? "/home" : "/login");
}

QRect SplashScreen::titleRect() const { return titleBox_->geometry(); }
// Tells which layout is in use, not whether the slogan has faded in: at opacity 0 it already
// counts as visible.
bool SplashScreen::sloganVisible() const { return !sloganText_->isHidden(); }

void SplashScreen::resizeEvent(QResizeEvent*) {
  // A new width outside an animation: the edge follows the formula at once.
  if (logoGrow_.state() != QAbstractAnimation::Running) logoEdge_ = logoSize(width(), logoShown_);
  else logoGrow_.setEndValue(logoSize(width(), true));
  relayout();
}

// Places everything by hand from the current logo edge, so it must run after each change of
// logoEdge_ or of the widget's size. Wide windows put the title beside the logo and hide the
// slogan; narrow ones stack logo, title and slogan.
void SplashScreen::relayout() {
  const int w = width(), h = height();
  const int s = int(std::round(logoEdge_));
  if (w >= kNarrowBelow) {
    sloganText_->hide();
    // Leaves 64 px of the row free, but gives the text at least 120 px even if the row then
    // becomes wider than the window.
    const int boxWidth = std::max(w - s - kRowReserve, kMinTextBox);
    // No wider than the longest line, so the row is centred on what is visible. At w = 1000, s =
    // 525 and a natural width of 300, the box could take 411 but the text takes 300, and the row
    // of 825 starts at x = 87.
    const int textWidth = std::min(boxWidth, std::max(name_->naturalWidth(), subtitle_->naturalWidth()));
    const int nameH = name_->heightFor(textWidth), subH = subtitle_->heightFor(textWidth);
    // With one line each this is 38 + 4 + 22 = 64; the smaller of logo and box is then centred
    // against the taller one.
    const int boxH = nameH + kTextGap + subH;
    const int rowW = s + textWidth, rowH = std::max(s, boxH);
    const int x0 = (w - rowW) / 2, y0 = (h - rowH) / 2;
    logoRect_ = QRect(x0, y0 + (rowH - s) / 2, s, s);
    titleBox_->setGeometry(x0 + s, y0 + (rowH - boxH) / 2, textWidth, boxH);
    name_->setAlignment(Qt::AlignLeft);
    subtitle_->setAlignment(Qt::AlignLeft);
    name_->setGeometry(0, 0, textWidth, nameH);
    subtitle_->setGeometry(0, nameH + kTextGap, textWidth, subH);
  } else {
    sloganText_->show();
    // The widths are kept at 1 or more, so a very small window still gives a valid line width.
    const int textWidth = std::max(w - kNarrowTextInset, 1);
    const int nameH = name_->heightFor(textWidth), subH = subtitle_->heightFor(textWidth);
    const int boxH = nameH + kTextGap + subH;
    const int sloganW = std::max(w - 2 * kSloganInset, 1);
    const int sloganH = sloganText_->heightFor(sloganW);
    const int total = s + kColumnGap + boxH + kColumnGap + sloganH;
    // If the column is taller than the window, y becomes negative and the overflow is split
    // between top and bottom.
    int y = (h - total) / 2;
    logoRect_ = QRect((w - s) / 2, y, s, s);
    y += s + kColumnGap;
    titleBox_->setGeometry((w - textWidth) / 2, y, textWidth, boxH);
    name_->setAlignment(Qt::AlignHCenter);
    subtitle_->setAlignment(Qt::AlignHCenter);
    name_->setGeometry(0, 0, textWidth, nameH);
    subtitle_->setGeometry(0, nameH + kTextGap, textWidth, subH);
    y += boxH + kColumnGap;
    sloganText_->setGeometry(kSloganInset, y, sloganW, sloganH);
  }
  update();
}

void SplashScreen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), theme().dark ? QColor(0, 0, 0) : QColor(255, 255, 255));
  // Parsed once: the logo is drawn on every frame of its growth.
  if (!logo_) logo_ = std::make_unique<QSvgRenderer>(QStringLiteral(":/tenvora/images/splash.svg"));
  // If the image cannot be loaded, only the background is painted; an empty rectangle, as before
  // the first layout, also draws no logo.
  if (logo_->isValid() && !logoRect_.isEmpty()) logo_->render(&p, QRectF(logoRect_));
}

}  // namespace tenvora
