#include "features/lease/presentation/tenant/TenantTab.h"

#include <QFile>
#include <QImage>

#include "core/ui/messages/ToastView.h"
#include "core/ui/text/UiText.h"
#include "features/lease/presentation/tenant/ImageFilePicker.h"

namespace tenvora {

void TenantTab::pick(bool picture) {
  const std::optional<QString> path = deps_.picker->pickImage(this);
  if (!path) return;
  QFile file(*path);
  QByteArray bytes;
  if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
  if (bytes.isEmpty() || QImage::fromData(bytes).isNull()) {
    showToast(this, uiText("imageCouldNotBeRead"), {.isError = true});
    return;
  }
  edited_.markEdited(picture ? kPicture : kId);
  if (picture) {
    s_.pickedPictureBytes = bytes.toStdString();
    s_.removedPictureUrl.reset();
  } else {
    s_.pickedIdBytes = bytes.toStdString();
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
