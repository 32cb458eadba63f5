// The lease summary card's document actions: preview, download options, download, rental agreement.
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <map>

#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/messages/CraftedFlush.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/sheets/ShowAppBottomSheet.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/SmallSpinner.h"
#include "features/auth/domain/UserSession.h"
#include "features/lease/domain/ContractDocuments.h"
#include "features/lease/domain/rent/ContractRows.h"
#include "features/lease/presentation/LeaseBloc.h"
#include "features/lease/presentation/tab/LeaseSummaryCard.h"
#include "features/property/presentation/PropertyBloc.h"
#include "features/reports/presentation/DocumentExports.h"
#include "features/reports/presentation/ExportSheetParts.h"
#include "features/reports/presentation/ReportIcons.h"
#include "features/reports/presentation/SaveReport.h"

namespace tenvora {

namespace {

constexpr auto kCardSnackDuration = std::chrono::milliseconds(4000);

// Empty for unknown content, which the download takes as a reason to refuse the file.
std::optional<ReportFileKind> fileKindOf(ContractDocumentKind kind) {
  switch (kind) {
    case ContractDocumentKind::pdf: return ReportFileKind::pdf;
    case ContractDocumentKind::jpeg: return ReportFileKind::jpeg;
    case ContractDocumentKind::png: return ReportFileKind::png;
    case ContractDocumentKind::unknown: return std::nullopt;
  }
  return std::nullopt;
}

// Without a source in the dependencies, each call makes a new local one.
std::shared_ptr<ContractDocumentSource> sourceOf(const LeaseTabDeps& deps) {
  if (deps.documents) return deps.documents;
  return std::make_shared<LocalContractDocuments>();
}

// The dialog content of a preview: the picture, or what stands in for it, with a close button.
QWidget* previewContent(const std::optional<QByteArray>& bytes, const QString& error) {
  auto* box = new QWidget();
  box->setObjectName("contractPreview");
  box->setAttribute(Qt::WA_StyledBackground);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(16, 16, 16, 16);
  auto* close = new CraftedButton({.onPressed = [box] { closeTopRoute(box); },
                                   .icon = icons::close(),
                                   .transparent = true},
                                  box);
  close->setFixedSize(36, 36);
  column->addWidget(close, 0, Qt::AlignRight);
  // The kind is told from the bytes themselves. With no bytes it stays unknown, which leads to the
  // error branch below.
  const auto kind = bytes ? contractDocumentKindOf(*bytes) : ContractDocumentKind::unknown;
  QImage image;
  // A failed decode leaves the image null, so a damaged picture ends in the same error branch as
  // missing bytes.
  if (bytes && isImageDocument(kind)) image.loadFromData(*bytes);
  if (!image.isNull()) {
    auto* label = new QLabel(box);
    // Fitted into a 480 square with its proportions kept: 1600 x 1200 becomes 480 x 360, and a
    // smaller picture is enlarged.
    label->setPixmap(QPixmap::fromImage(image.scaled(480, 480, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label, 1);
  } else if (kind == ContractDocumentKind::pdf) {
    column->addWidget(new IconView(reportIcons::pdf(), 100, [] { return theme().error; }, box), 0, Qt::AlignCenter);
    column->addSpacing(16);
    auto* note = newTextView(UiString("pdfPreviewNotAvailable"), textFont(TextRole::bodyMedium), [] { return theme().onSurface; }, box);
    note->setAlignment(Qt::AlignCenter);
    column->addWidget(note);
  } else {
    column->addWidget(new IconView(icons::block(), 100, [] { return material::grey(); }, box), 0, Qt::AlignCenter);
    column->addSpacing(16);
    auto* note = new TextView(translate(QStringLiteral("Error loading image: ")) + error, textFont(TextRole::bodyMedium),
                              [] { return material::red(); }, box);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignCenter);
    column->addWidget(note);
  }
  // The id selector keeps this background on the box; a plain rule would also reach its children,
  // since Qt style sheets cascade.
  box->setStyleSheet(QStringLiteral("#contractPreview { background: %1; border-radius: 16px; }").arg(cardSurfaceColor().name()));
  return box;
}

}  // namespace

void LeaseSummaryCard::showSnack(const QString& text) {
  CraftedFlush::show(this, text, {.isError = true, .duration = kCardSnackDuration});
}

// Climbs the parent links from this card's property to the highest ancestor that is loaded and
// gives its name. The property id stands in when properties are not loaded, the property is not
// among them, or the name found is empty.
QString LeaseSummaryCard::rootName() const {
  const QString fallback = inputs_.propertyId;
  auto bloc = deps_.propertyBloc ? deps_.propertyBloc() : nullptr;
  if (!bloc) return fallback;
  const auto* loaded = std::get_if<PropertiesLoaded>(&bloc->state());
  if (!loaded) return fallback;
  // Holds pointers into the bloc's state, so it must not outlive this call or be kept across a
  // suspension.
  std::map<std::string, const PropertyModel*> byId;
  for (const auto& p : loaded->properties)
    if (p.propertyId) byId[*p.propertyId] = &p;
  auto it = byId.find(inputs_.propertyId.toStdString());
  if (it == byId.end()) return fallback;
  const PropertyModel* node = it->second;
  // Bounded by the number of properties, so a loop in the parent links cannot hang the card.
  for (size_t steps = 0; steps < byId.size() && node->parentId; ++steps) {
    auto parent = byId.find(*node->parentId);
    // A parent that is not in the list ends the climb, and the last node found counts as the root.
    if (parent == byId.end()) break;
    node = parent->second;
  }
  return node->propertyName.empty() ? fallback : QString::fromStdString(node->propertyName);
}

// Shows the picked bytes if there are any, otherwise reads the stored document first. A failed
// read still opens the dialog, with its message in place of the picture.
QCoro::Task<> LeaseSummaryCard::showContractDocumentPreview() {
  QPointer<LeaseSummaryCard> self(this);
  if (!inputs_.hasDocument()) co_return;
  std::optional<QByteArray> bytes = inputs_.pickedDocument;
  QString error;
  if (!bytes) {
    auto source = sourceOf(deps_);
    // One token serves the reads of both preview and download, created on first use, so the
    // destructor can cancel whatever is running.
    if (!reads_) reads_ = std::make_shared<CancelToken>();
    auto read = co_await source->read(*inputs_.documentPath, reads_);
    // The card may be destroyed while the read is suspended; no member may be touched before this
    // check.
    if (!self) co_return;
    if (!read) error = QString::fromStdString(read.failure().message);
    else bytes = read.value();
    if (!bytes && error.isEmpty()) error = translate("noFileAvailable");
  }
  co_await showAppDialog(self, previewContent(bytes, error));
}

// Each tile closes the sheet with its own number, and the flow goes on from that number once the
// sheet has returned. The work therefore starts after the sheet's result is in, not inside the
// tile's handler.
QCoro::Task<> LeaseSummaryCard::showContractDownloadOptions() {
  QPointer<LeaseSummaryCard> self(this);
  if (!self || !isVisible()) co_return;
  auto* panel = new ExportSheetPanel();
  const bool hasDocument = inputs_.hasDocument();
  auto* existing = new ReportExportTile(
      reportIcons::file(), translate("downloadExistingFile"),
      translate(hasDocument ? "downloadUploadedContract" : "noFileAvailable"),
      hasDocument ? std::function<void()>([panel] { closeTopRoute(panel, QVariant(1)); }) : std::function<void()>(), panel);
  // With no document the tile stays visible but faded, disabled and without a handler, so the
  // choice is explained rather than missing.
  if (!hasDocument) {
    auto* fade = new QGraphicsOpacityEffect(existing);
    fade->setOpacity(0.5);
    existing->setGraphicsEffect(fade);
    existing->setEnabled(false);
  }
  panel->add(existing);
  panel->add(new ReportExportTile(reportIcons::pdf(), translate("generateContractPDF"), translate("createNewContractTemplate"),
                                  [panel] { closeTopRoute(panel, QVariant(2)); }, panel));
  SheetOptions sheet;
  sheet.titleKey = "chooseDownloadOption";
  const auto chosen = co_await showAppBottomSheet(panel, self, sheet);
  // A sheet that returns no choice ends the flow here, as does a card that went meanwhile.
  if (!self || !chosen) co_return;
  if (chosen->toInt() == 1) co_await downloadContractDocument();
  else if (chosen->toInt() == 2) co_await generateRentalAgreement();
}

// Gets the bytes as the preview does, checks what they are, then saves them in a folder made from
// the root property, the tenant and a year. Failures are told in a snack, while having nothing to
// download ends quietly.
QCoro::Task<> LeaseSummaryCard::downloadContractDocument() {
  QPointer<LeaseSummaryCard> self(this);
  std::optional<QByteArray> bytes = inputs_.pickedDocument;
  const QString baseName = downloadBaseName(inputs_.pickedDocument, inputs_.documentPath);
  if (!bytes && inputs_.documentPath && !inputs_.documentPath->isEmpty()) {
    auto source = sourceOf(deps_);
    if (!reads_) reads_ = std::make_shared<CancelToken>();
    auto read = co_await source->read(*inputs_.documentPath, reads_);
    if (!self) co_return;
    if (!read) {
      showSnack(translate(QStringLiteral("Download failed: ")) + QString::fromStdString(read.failure().message));
      co_return;
    }
    bytes = read.value();
  }
  if (!bytes || bytes->isEmpty() || !self) co_return;
  // The bytes decide the file type, whatever the stored path is called; unknown content is not
  // saved.
  const auto kind = fileKindOf(contractDocumentKindOf(*bytes));
  if (!kind) {
    showSnack(QStringLiteral("Download failed: not a PDF, JPEG or PNG file"));
    co_return;
  }
  // These values name the folder when no active lease is loaded: the word Tenant and the current
  // year. The clock is used without a check, so the dependencies must supply one.
  QString tenantName = QStringLiteral("Tenant");
  int year = calendarYearOf(deps_.view.clock->now());
  auto bloc = deps_.view.leaseBloc ? deps_.view.leaseBloc() : nullptr;
  if (const auto* loaded = bloc ? std::get_if<LeasesLoaded>(&bloc->state()) : nullptr) {
    // The lease points into the bloc's state. Only copies of its values are kept, and they are
    // taken before the next suspension.
    if (const LeaseRecord* lease = activeLeaseOf(loaded->leases, inputs_.propertyId.toStdString())) {
      tenantName = leaseTenantName(lease->tenant, QStringLiteral("Tenant"));
      // A lease is filed under the year its contract started, so a download made two years later
      // still goes to the same folder.
      year = calendarYearOf(lease->contract.contractStartDate);
    }
  }
  const QStringList folder = leaseFolder(rootName(), tenantName, year);
  auto saved = co_await saveReportFile(*kind, baseName, *bytes, self, folder);
  if (!self) co_return;
  if (!saved) showSnack(translate(QStringLiteral("Download failed: ")) + QString::fromStdString(saved.failure().message));
}

// Runs in a fixed order: show the progress dialog, build and save the agreement, close the dialog,
// wait for it to end, then report an error. Errors are collected as text on the way so that every
// outcome reaches the closing step.
QCoro::Task<> LeaseSummaryCard::generateRentalAgreement() {
  QPointer<LeaseSummaryCard> self(this);
  if (!self || !isVisible()) co_return;
  auto* progress = new QWidget();
  progress->setObjectName("agreementProgress");
  progress->setAttribute(Qt::WA_StyledBackground);
  progress->setStyleSheet(QStringLiteral("#agreementProgress { background: %1; border-radius: 16px; }").arg(cardSurfaceColor().name()));
  auto* column = new QVBoxLayout(progress);
  column->setContentsMargins(24, 24, 24, 24);
  column->addWidget(new SmallSpinner({}, progress, 32), 0, Qt::AlignCenter);
  column->addWidget(newTextView(UiString("generatingContract"), textFont(TextRole::bodyMedium), [] { return theme().onSurface; }, progress),
                    0, Qt::AlignCenter);
  // Tells at the end whether the dialog's content still exists, as it can be destroyed during the
  // save.
  QPointer<QWidget> progressView(progress);
  DialogRouteOptions undismissable;
  undismissable.dismissible = false;
  // Not awaited yet. A QCoro task starts running when it is called, so the dialog opens now and
  // the work below goes on behind it.
  auto shown = showAppDialog(self, progress, undismissable);

  QString error;
  auto bloc = deps_.view.leaseBloc ? deps_.view.leaseBloc() : nullptr;
  const auto* loaded = bloc ? std::get_if<LeasesLoaded>(&bloc->state()) : nullptr;
  const LeaseRecord* lease = loaded ? activeLeaseOf(loaded->leases, inputs_.propertyId.toStdString()) : nullptr;
  if (!loaded) error = QStringLiteral("Exception: Lease data not loaded");
  else if (!lease) error = QStringLiteral("Exception: Active contract not found");
  if (error.isEmpty()) {
    // Copied because the save suspends, and a new bloc state in that time would leave the pointer
    // dangling.
    const LeaseRecord record = *lease;
    const QString tenantName = leaseTenantName(record.tenant, QStringLiteral("N/A"));
    QString landlord;
    const std::optional<UserModel> user = deps_.session ? deps_.session->user() : std::nullopt;
    // A user without createdBy is named as the landlord; with no user the name stays empty. A user
    // with createdBy needs the landlord's name looked up.
    if (!user || !user->createdBy) {
      landlord = user ? (QString::fromStdString(user->firstName) + " " + QString::fromStdString(user->lastName)).trimmed()
                      : QString();
    } else {
      const auto known = deps_.landlordName ? deps_.landlordName() : std::nullopt;
      // A name of blanks only counts as missing and gives way to the translated word.
      landlord = known && !known->trimmed().isEmpty() ? known->trimmed() : translate("landlord");
    }
    // One moment for both conversions, so the agreement and the contract cannot differ by the time
    // between two clock reads.
    const DateTime now = deps_.view.clock->now();
    auto saved = co_await saveRentalAgreement(self, record.agreement.toStored(now), record.contract.toStored(now),
                                              landlord, rootName(), tenantName);
    // From here to the end of the dialog only locals are used, so the steps also work when the
    // card is gone.
    if (!saved) error = QString::fromStdString(saved.failure().message);
  }
  // Closed even when the card went meanwhile: an undismissable dialog must never outlive its flow. It is the
  // topmost route once the save flow's own dialogs have closed.
  if (progressView)
    if (auto* top = ModalRoute::topmost(); top && top->content() == progressView) top->closeWith({});
  // Awaited only after the close: earlier, the flow would wait on a dialog the user cannot
  // dismiss. The snack then appears once the dialog has ended.
  co_await std::move(shown);
  if (self && !error.isEmpty()) showSnack(translate(QStringLiteral("Error: ")) + error);
}

}  // namespace tenvora
