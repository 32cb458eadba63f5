/*
 * Collects the texts a widget tree shows by painting it onto a device that records text items,
 * then judges such a list for one language. Collecting paints the root, then adds tooltips and the
 * full contents of scroll areas. Judging passes over allowed texts, strips allowed parts out of
 * longer ones and labels what is left as faults. Both steps belong to the moment when the judged
 * locale is the current one, because the elision check calls translate, which is given no locale.
 */
#include "tests/app_l10n/TextFaults.h"

#include <QAbstractScrollArea>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QRegularExpression>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>

#include "core/l10n/LocaleController.h"
#include "core/l10n/Translate.h"

namespace tenvora::test {

namespace {

// Keeps the text of every text item drawn on it and draws nothing else.
class TextRecordingEngine final : public QPaintEngine {
 public:
  // QPainter emulates features an engine lacks, so claiming them all lets text arrive at
  // drawTextItem as text.
  TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  Type type() const override { return QPaintEngine::User; }
  void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
  void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
  void drawPath(const QPainterPath&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
  void drawRects(const QRect*, int) override {}
  void drawRects(const QRectF*, int) override {}
  void drawLines(const QLine*, int) override {}
  void drawLines(const QLineF*, int) override {}
  void drawEllipse(const QRectF&) override {}
  void drawEllipse(const QRect&) override {}
  void drawPoints(const QPointF*, int) override {}
  void drawPoints(const QPoint*, int) override {}
  QStringList texts;
};

class TextRecordingDevice final : public QPaintDevice {
 public:
  explicit TextRecordingDevice(QSize size) : size_(size) {}
  QPaintEngine* paintEngine() const override { return &engine_; }
  QStringList texts() const { return engine_.texts; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth: return size_.width();
      case PdmHeight: return size_.height();
      // Millimetres at the 96 dpi reported below: 960 pixels give 254 mm, and 266 pixels give 70
      // after integer division.
      case PdmWidthMM: return size_.width() * 254 / 960;
      case PdmHeightMM: return size_.height() * 254 / 960;
      case PdmNumColors: return 0x7fffffff;
      case PdmDepth: return 32;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return 96;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
      default: return 0;
    }
  }

 private:
  QSize size_;
  // Mutable because paintEngine() is const yet must hand out a pointer through which painting adds
  // texts.
  mutable TextRecordingEngine engine_;
};

QStringList paintedTexts(QWidget* widget) {
  // A null or zero-sized widget has nothing to paint and gives an empty list.
  if (!widget || widget->size().isEmpty()) return {};
  TextRecordingDevice device(widget->size());
  widget->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
  return device.texts();
}

bool isTableKey(const QString& text) {
  // Built once, on the first call, and kept for later ones.
  static const TextTable english = EnglishTranslations();
  auto found = english[text];
  // A key whose English text equals the key itself is not counted, since on screen the two look
  // the same.
  return found && *found != text;
}

}  // namespace

QStringList shownTexts(QWidget* root) {
  QStringList out = paintedTexts(root);
  if (!root) return out;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    // Visibility is asked relative to the root, so a root that was never shown still yields its
    // texts, while children hidden under it are left out.
    if (!w->isVisibleTo(root)) continue;
    if (!w->toolTip().isEmpty()) out << w->toolTip();
    // What a scrolled area holds beyond its viewport is drawn whole.
    if (auto* area = qobject_cast<QScrollArea*>(w); area && area->widget() && area->widget()->isVisibleTo(root))
      out << paintedTexts(area->widget());
  }
  // Texts inside a viewport appear twice, once from the root's painting and once from the area's;
  // textFaults removes the duplicate faults.
  return out;
}

QStringList textFaults(const QStringList& texts, AppLocale locale, const AllowedTexts& allowed) {
  // Matches keys such as "rentPrice" even when the table lacks them. A plain lower-case word such
  // as "edit" does not match and is left to isTableKey.
  static const QRegularExpression camelKey(QStringLiteral("^[a-z]+([A-Z0-9][a-z0-9]*)+$"));
  static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
  static const QRegularExpression ethiopic(QStringLiteral("[\\x{1200}-\\x{139F}\\x{2D80}-\\x{2DDF}]"));
  // Currency codes and symbols, compact amounts ("25K"), addresses and links stand in Latin in both
  // languages.
  static const QRegularExpression neutral(
      QStringLiteral("\\b[A-Z]{3}\\b|\\bBr\\b|\\b[0-9.]+[KM]\\b|[\\w.+-]+@[\\w.-]+|https?://\\S+|\\b[\\w-]+\\.example\\b"));
  QStringList allowedParts = allowed.userData + keptEnglishTexts() + QStringList{QStringLiteral("English"), QStringLiteral("EN"), QStringLiteral("አማ"),
                                                                                 QStringLiteral("አማርኛ")};
  // An empty part would match at every position when the parts are replaced below, breaking the
  // text up with spaces.
  allowedParts.removeAll(QString());
  // Longest first, so that "Test User" is taken out whole; removing "Test" first would leave
  // "User" behind as a Latin remainder.
  std::sort(allowedParts.begin(), allowedParts.end(),
            [](const QString& a, const QString& b) { return a.size() > b.size(); });
  QStringList faults;
  for (const QString& shown : texts) {
    const QString text = shown.trimmed();
    if (text.isEmpty()) continue;
    // A whole allowed text, or a line of one that wraps.
    if (std::any_of(allowedParts.begin(), allowedParts.end(), [&](const QString& part) { return part.contains(text); }))
      continue;
    if (isTableKey(text) || camelKey.match(text).hasMatch()) {
      faults << QStringLiteral("raw key: ") + text;
      // A raw key is reported once and skips the script checks, which could only repeat the same
      // cause.
      continue;
    }
    QString rest = text;
    for (const QString& part : allowedParts) rest.replace(part, QStringLiteral(" "));
    // "ETB 25K" loses both the code and the amount here, so neither counts as Latin in an Amharic
    // text.
    rest.replace(neutral, QStringLiteral(" "));
    // Without an ellipsis indexOf gives -1 and left(-1) returns the whole text; that is harmless
    // because the result counts only when the text contains one.
    const QString beforeEllipsis = text.left(text.indexOf(u'…'));
    const bool elidable = std::any_of(allowed.elidableKeys.begin(), allowed.elidableKeys.end(),
                                      [&](const QString& key) { return translate(key).startsWith(beforeEllipsis); });
    // A cut is accepted when what precedes the ellipsis begins a translated elidable key or a user
    // text: "Bole R…" passes this check if "Bole Road" is user data.
    if (text.contains(u'…') && !elidable && !allowed.userData.contains(text.left(text.indexOf(u'…'))) &&
        std::none_of(allowed.userData.begin(), allowed.userData.end(), [&](const QString& d) {
          return !d.isEmpty() && d.startsWith(text.left(text.indexOf(u'…')));
        }))
      faults << QStringLiteral("elided: ") + text;
    if (locale == AppLocale::am && !allowed.englishPage && rest.contains(latin))
      faults << QStringLiteral("Latin in Amharic: ") + text;
    if (locale == AppLocale::en && rest.contains(ethiopic)) faults << QStringLiteral("Ethiopic in English: ") + text;
  }
  faults.removeDuplicates();
  return faults;
}

}  // namespace tenvora::test
