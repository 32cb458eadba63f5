/*
 * Measures visible, unwrapped text labels in their own font against the width inside their
 * margins; show root first, as hidden labels are skipped.
 */
#include "tests/support/CutTexts.h"

#include <QLabel>

#include <algorithm>

namespace tenvora::test {

QStringList cutTexts(QWidget* root) {
  QStringList cut;
  if (!root) return cut;
  for (QLabel* label : root->findChildren<QLabel*>()) {
    if (!label->isVisible() || label->wordWrap() || label->text().isEmpty() || !label->pixmap().isNull()) continue;
    const QFontMetrics metrics(label->font());
    const int needed = metrics.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), Qt::TextExpandTabs, label->text()).width();
    // A negative indent means unset and must not add room.
    const int room = label->contentsRect().width() - 2 * label->margin() - std::max(0, label->indent());
    // One pixel of slack: with room 100, 101 passes and 102 is reported.
    if (needed > room + 1)
      cut << QStringLiteral("%1 (%2 / %3)").arg(label->text()).arg(room).arg(needed);
  }
  return cut;
}

}  // namespace tenvora::test
