#pragma once
#include <QMap>
#include <QString>
#include <QWidget>

#include <functional>

#include "core/foundation/Broadcast.h"

namespace tenvora {

class CompactTextButton;

// The agreement sentence with links: the text of a key whose "{name}" markers become link
// buttons captioned with the translation of the name; a name without an action is a disabled link.
// Rebuilt on a language change.
class TermsAgreementText : public QWidget {
  Q_OBJECT
 public:
  static constexpr auto kDefaultKey = "byLoggingInOrRegisteringYouAgreeToOur";
  TermsAgreementText(QString textKey, QMap<QString, std::function<void()>> actions, QWidget* parent = nullptr);

  // What is shown now: the plain lead and tail (empty when absent) and the links in order.
  QString lead() const { return lead_; }
  QString tail() const { return tail_; }
  QList<CompactTextButton*> links() const { return links_; }

 private:
  void rebuild();
  QString key_;
  QMap<QString, std::function<void()>> actions_;
  QString lead_, tail_;
  QList<CompactTextButton*> links_;
  QWidget* body_ = nullptr;
  Subscription languageSubscription_;
};

}  // namespace tenvora
