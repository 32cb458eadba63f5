/*
 * Builds the contract-document field of the lease form, with its preview and buttons, and handles
 * picking, cancelling and deleting. Picking and dropping change only pickedDocument_ and
 * removeDocument_, mark the field as edited and call refresh(); the stored lease changes when a
 * save puts both members into its event. refreshDocumentEditor compares a key made of those
 * members and the stored path, and replaces the editor when the key differs.
 */
#include "features/lease/presentation/tab/LeaseTab.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/expansion/TitledValueField.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/lease/domain/ContractDocuments.h"
#include "features/lease/presentation/tab/LeaseFormRules.h"
#include "features/lease/presentation/tab/LeaseSummaryCard.h"

namespace tenvora {

QWidget* LeaseTab::buildDocumentEditor() {
  auto* box = new QWidget();
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  // An empty stored path counts as no document, and so does one the user has marked for removal,
  // so the preview and buttons show the state a save would lead to.
  const std::optional<QString> stored =
      contract_ && contract_->governmentContractUrl && !contract_->governmentContractUrl->empty() && !removeDocument_
          ? std::optional<QString>(QString::fromStdString(*contract_->governmentContractUrl))
          : std::nullopt;
  const bool present = pickedDocument_.has_value() || stored.has_value();
  // The preview is the summary card's picture at a smaller size.
  LeaseSummaryInputs preview;
  preview.propertyId = QString::fromStdString(propertyId_);
  preview.hasTenant = true;
  preview.hasOpenLease = true;
  preview.pickedDocument = pickedDocument_;
  preview.documentPath = stored;
  auto* picture = LeaseSummaryCard::documentPicture(preview, 100, box);
  picture->setFixedHeight(100);
  column->addWidget(picture);
  auto* row = new QHBoxLayout();
  row->setSpacing(8);
  QPointer<LeaseTab> self(this);
  row->addWidget(new CraftedButton({.label = UiString(present ? "change" : "uploadContract"),
                                    .onPressed = [self] {
                                      if (self) QCoro::connect(self->pickContractDocument(), self.data(), [] {});
                                    },
                                    .borderColor = [] { return theme().primary; },
                                    .labelColor = [] { return theme().primary; },
                                    .height = 36,
                                    .outlined = true},
                                   box),
                 1);
  if (present)
    row->addWidget(new CraftedButton({.label = UiString(pickedDocument_ ? "cancel" : "delete"),
                                      .onPressed = [self] {
                                        // Dropping changes the state this editor is built from, so
                                        // it waits for the next event loop turn: the click handler
                                        // has then returned and its button can be replaced.
                                        if (self) QTimer::singleShot(0, self, [self] { if (self) self->dropOrRemoveDocument(); });
                                      },
                                      .borderColor = [] { return theme().error; },
                                      .labelColor = [] { return theme().error; },
                                      .height = 36,
                                      .outlined = true},
                                     box),
                   1);
  column->addLayout(row);
  return box;
}

void LeaseTab::refreshDocumentEditor() {
  // With nothing picked, a removal pending and the stored path "a.pdf" the key is "0|r|a.pdf". The
  // hash stands in for the picked bytes, which keeps the key short.
  const QString key = QString::number(pickedDocument_ ? qHash(*pickedDocument_) : 0) + "|" + (removeDocument_ ? "r" : "") + "|" +
                      QString::fromStdString(contract_ ? contract_->governmentContractUrl.value_or("") : "");
  if (key == documentEditorKey_) return;
  documentEditorKey_ = key;
  if (auto* f = field(kGovernmentContractKey)) f->setEditor(buildDocumentEditor());
}

QCoro::Task<> LeaseTab::pickContractDocument() {
  QPointer<LeaseTab> self(this);
  if (!deps_.documentPicker) co_return;
  // This copy lives in the coroutine, so the picker outlasts a tab that is destroyed while the
  // dialog is open.
  auto picker = deps_.documentPicker;
  const auto path = co_await picker->pickFile(this);
  // The tab can be gone after each co_await, so self is tested before any member is touched. A
  // dismissed dialog leaves the earlier pick as it was.
  if (!self || !path) co_return;
  auto read = readPickedContractDocument(*path);
  auto bytes = co_await std::move(read);
  if (!self) co_return;
  if (!bytes) {
    showErrorMessage(QString::fromStdString(bytes.failure().message));
    co_return;
  }
  pickedDocument_ = bytes.value();
  // A new pick replaces the stored document, so an earlier request to remove it no longer applies.
  removeDocument_ = false;
  edited_.markEdited(kGovernmentContractKey);
  refresh();
}

void LeaseTab::dropOrRemoveDocument() {
  // With a pick present only the pick is dropped and the stored document shows again; without one
  // the stored document is marked for removal.
  if (!pickedDocument_) removeDocument_ = true;
  pickedDocument_.reset();
  edited_.markEdited(kGovernmentContractKey);
  refresh();
}

}  // namespace tenvora
