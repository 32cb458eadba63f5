/*
 * Turns a translated sentence with {name} markers into centred text with links. The text before
 * the first marker and after the last become paragraphs, and the markers with the words between
 * them share a wrapping row. Everything hangs under one body widget, which is thrown away and
 * rebuilt whenever the UI texts change, since another language may order or word the sentence
 * differently.
 */
#include "features/auth/presentation/widgets/TermsAgreementText.h"

#include <QRegularExpression>
#include <QVBoxLayout>

#include "core/l10n/Translate.h"
#include "core/ui/text/TextView.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/Fonts.h"
#include "features/auth/presentation/widgets/CompactTextButton.h"
#include "features/auth/presentation/widgets/FlowRow.h"

namespace tenvora {
namespace {

TextView* paragraph(const QString& text, QWidget* parent, bool wrap = true) {
  auto* view = new TextView(text, textFont(TextRole::bodySmall), [] { return QColor(0x757575); }, parent);
  view->setWordWrap(wrap);
  view->setAlignment(Qt::AlignCenter);
  return view;
}

}  // namespace

TermsAgreementText::TermsAgreementText(QString textKey, QMap<QString, std::function<void()>> actions, QWidget* parent)
    : QWidget(parent), key_(std::move(textKey)), actions_(std::move(actions)) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  rebuild();
  languageSubscription_ = onUiTextsChanged([this] { rebuild(); });
}

void TermsAgreementText::rebuild() {
  // Deleting the body also deletes the links inside it, so the list of links has to be emptied
  // along with it.
  delete body_;
  links_.clear();
  lead_.clear();
  tail_.clear();
  body_ = new QWidget(this);
  layout()->addWidget(body_);
  auto* column = new QVBoxLayout(body_);

  const QString text = resolveTranslation(key_);
  static const QRegularExpression marker(QStringLiteral("\\{(\\w+)\\}"));
  QList<QRegularExpressionMatch> matches;
  for (auto it = marker.globalMatch(text); it.hasNext();) matches.append(it.next());
  if (matches.isEmpty()) {
    column->setContentsMargins(16, 8, 16, 8);
    lead_ = text;
    column->addWidget(paragraph(text, body_));
    return;
  }
  column->setContentsMargins(8, 0, 8, 0);
  column->setSpacing(0);
  // "By continuing you accept {terms} and {privacy}." gives the lead "By continuing you accept"
  // and the tail "."; " and " goes into the row of links.
  lead_ = text.left(matches.first().capturedStart()).trimmed();
  tail_ = text.mid(matches.last().capturedEnd()).trimmed();
  if (!lead_.isEmpty()) column->addWidget(paragraph(lead_, body_));
  column->addSpacing(4);
  auto* line = new QWidget(body_);
  auto* flow = new FlowRow(line, 4, 2);
  for (int i = 0; i < matches.size(); ++i) {
    const QString name = matches[i].captured(1);
    // The marker's name serves both as the caption's text key and as the key of its action. A name
    // without an action gets an empty function, which leaves that link disabled.
    auto* link = new CompactTextButton({.textKey = name,
                                        .onPressed = actions_.value(name),
                                        .fontSize = 12,
                                        .fontWeight = 600,
                                        .underline = true},
                                       line);
    links_.append(link);
    flow->addWidget(link);
    if (i + 1 < matches.size()) {
      const QString separator = text.mid(matches[i].capturedEnd(), matches[i + 1].capturedStart() - matches[i].capturedEnd());
      // Separators do not wrap, as the row places each item at its hinted width. Adjacent markers
      // have nothing between them and get only the row's own gap.
      if (!separator.isEmpty()) flow->addWidget(paragraph(separator, line, false));
    }
  }
  column->addWidget(line);
  column->addSpacing(4);
  if (!tail_.isEmpty()) column->addWidget(paragraph(tail_, body_));
}

}  // namespace tenvora
