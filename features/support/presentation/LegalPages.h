/*
 * Declares a shared page for legal texts and two thin subclasses that fix its wording and
 * document. Each subclass takes just the page dependencies, so a route can create it without
 * knowing the asset path.
 */
#pragma once
#include <QWidget>

#include "features/support/presentation/SupportPageDeps.h"

namespace tenvora {

class MarkdownAssetView;

// Qt resource paths. The LegalPage constructor calls ensureSupportAssets() before it passes one to
// the document view.
inline constexpr char kPrivacyPolicyAsset[] = ":/tenvora/markdowns/privacy.en.md";
inline constexpr char kTermsOfServiceAsset[] = ":/tenvora/markdowns/terms.en.md";

// A fixed English title and subtitle over one bundled markdown document (both languages).
class LegalPage : public QWidget {
  Q_OBJECT
 public:
  LegalPage(const QString& title, const QString& subtitle, const QString& assetPath, SupportPageDeps deps,
            QWidget* parent = nullptr);
  MarkdownAssetView* document() const { return document_; }

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  // Assigned in the constructor and used without a null check in resizeEvent().
  MarkdownAssetView* document_ = nullptr;
};

class PrivacyPolicyPage : public LegalPage {
  Q_OBJECT
 public:
  explicit PrivacyPolicyPage(SupportPageDeps deps, QWidget* parent = nullptr);
};

class TermsOfServicePage : public LegalPage {
  Q_OBJECT
 public:
  explicit TermsOfServicePage(SupportPageDeps deps, QWidget* parent = nullptr);
};

}  // namespace tenvora
