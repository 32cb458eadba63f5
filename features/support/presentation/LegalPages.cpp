/*
 * Shows a bundled markdown document inside the common form frame. LegalPage does the work, and the
 * two derived pages just supply a title, a subtitle and an asset path. On each resize the
 * document's minimum height is worked out again from the page height.
 */
#include "features/support/presentation/LegalPages.h"

#include <QResizeEvent>
#include <QVBoxLayout>

#include "core/ui/cards/MarkdownAssetView.h"
#include "core/ui/links/LinkOpeners.h"
#include "features/auth/presentation/widgets/IllustratedFormScaffold.h"

namespace tenvora {
namespace {
constexpr int kLegalDocumentMinHeight = 320;
constexpr int kLegalHeaderRoom = 300;  // title, subtitle and the frame's margins above the document
}  // namespace

LegalPage::LegalPage(const QString& title, const QString& subtitle, const QString& assetPath, SupportPageDeps deps,
                     QWidget* parent)
    : QWidget(parent) {
  ensureSupportAssets();
  // Taps on links inside the document go to openMarkdownLink(), whose returned task is not waited
  // for.
  document_ = new MarkdownAssetView(assetPath, [](const QUrl& url) { (void)openMarkdownLink(url.toString()); });
  document_->setMinimumHeight(kLegalDocumentMinHeight);
  document_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // Of deps, just canPop and pop are used, and they are copied into the frame; the page keeps no
  // deps of its own.
  auto* frame = new IllustratedFormScaffold(
      {.titleKey = title, .subtitleKey = subtitle, .fields = {document_}, .showBack = deps.canPop, .onBack = deps.pop});
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(frame);
}

void LegalPage::resizeEvent(QResizeEvent* event) {
  // A page 800 high gives the document max(320, 800 - 300) = 500. At 500 the remainder is 200, so
  // the lower limit of 320 applies.
  QWidget::resizeEvent(event);
  // The document takes the room the title leaves; on a short window it keeps a readable height.
  document_->setMinimumHeight(std::max(kLegalDocumentMinHeight, height() - kLegalHeaderRoom));
}

PrivacyPolicyPage::PrivacyPolicyPage(SupportPageDeps deps, QWidget* parent)
    : LegalPage(QStringLiteral("Privacy Policy"),
                QStringLiteral("We are committed to protecting your privacy. This policy outlines how we collect, use, "
                               "and safeguard your personal information."),
                kPrivacyPolicyAsset, std::move(deps), parent) {}

TermsOfServicePage::TermsOfServicePage(SupportPageDeps deps, QWidget* parent)
    : LegalPage(QStringLiteral("Terms of Service"),
                QStringLiteral("Please review and agree to our terms before using our services. Your use of the app is "
                               "subject to these conditions."),
                kTermsOfServiceAsset, std::move(deps), parent) {}

}  // namespace tenvora
