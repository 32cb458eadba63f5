/*
 * Handles the picked and stored picture and ID files of the tenant form. Picking reads the chosen
 * file asynchronously into s_, cancelling drops it again, and deleting only notes the stored URL
 * as removed; each change marks the field edited and rebuilds. The bytes and removals wait in s_
 * until the form is sent.
 */
#include "features/lease/presentation/tenant/TenantTab.h"

#include <QPointer>

#include "core/calendar/format/FileSize.h"
#include "core/platform/PickedFile.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/text/UiText.h"
#include "features/lease/presentation/tenant/ImageFilePicker.h"

namespace tenvora {

void TenantTab::pick(bool picture) {
  const std::optional<QString> path = deps_.picker->pickImage(this);
  if (!path) return;
  // A raised counter outdates reads still running: if pick 2 starts during read 1, read 1 returns,
  // finds 1 != 2 and leaves the state alone. A cancelled picker returns before this and outdates
  // nothing.
  const int generation = ++pickGeneration_;
  takePicked(picture, *path, generation);
}

QCoro::Task<> TenantTab::takePicked(bool picture, QString path, int generation) {
  QPointer<TenantTab> self(this);
  const PickedFile picked = co_await readPickedImage(path);
  // Gone, or a later pick was made meanwhile: that one is the user's choice.
  if (!self || generation != pickGeneration_) co_return;
  if (picked.refusal) {
    const QString text = *picked.refusal == PickRefusal::tooLarge
                             ? uiText("pickedFileTooLarge", {}, {{"size", formatFileSize(kMaxPickedImageBytes)}})
                             : uiText("imageCouldNotBeRead");
    showToast(this, text, {.isError = true});
    co_return;
  }
  edited_.markEdited(picture ? kPicture : kId);
  if (picture) {
    s_.pickedPictureBytes = picked.bytes.toStdString();
    // Picking after a delete withdraws the pending removal, so the update carries the new bytes
    // without the removal flag.
    s_.removedPictureUrl.reset();
  } else {
    s_.pickedIdBytes = picked.bytes.toStdString();
    s_.removedIdUrl.reset();
  }
  rebuild();
}

void TenantTab::pickPicture() { pick(true); }

void TenantTab::pickIdDocument() { pick(false); }

void TenantTab::cancelPicked(bool picture) {
  (picture ? s_.pickedPictureBytes : s_.pickedIdBytes).reset();
  edited_.markEdited(picture ? kPicture : kId);
  rebuild();
}

void TenantTab::deleteStored(bool picture) {
  if (!s_.currentTenant) return;
  edited_.markEdited(picture ? kPicture : kId);
  if (picture) {
    s_.removedPictureUrl = s_.currentTenant->tenantPictureUrl;
  } else {
    s_.removedIdUrl = s_.currentTenant->tenantIdUrl;
  }
  rebuild();
}

}  // namespace tenvora
