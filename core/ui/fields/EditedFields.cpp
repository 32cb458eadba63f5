/*
 * Tells the user's edits from loaded data: fill() raises filling_ around setText(), and the
 * handler from track(), called directly within it, records a key only while that flag is down.
 */
#include "core/ui/fields/EditedFields.h"

#include <QObject>

#include "core/l10n/Translate.h"
#include "core/ui/fields/TextController.h"
#include "core/ui/messages/CraftedFlush.h"

namespace tenvora {

EditedFields::~EditedFields() {
  // The handlers capture this, so they must not outlive it when a controller does.
  for (const auto& c : connections_) QObject::disconnect(c);
}

void EditedFields::track(const std::string& key, TextController& field) {
  connections_.push_back(QObject::connect(&field, &TextController::textChanged, [this, key] {
    if (!filling_) edited_.insert(key);
  }));
}

void EditedFields::fill(const std::string& key, TextController& field, const QString& loaded) {
  if (isEdited(key)) {
    if (field.text() != loaded) newer_ = true;
    return;
  }
  filling_ = true;
  field.setText(loaded);
  filling_ = false;
}

void showNewerDataKept(QWidget* context) {
  CraftedFlush::show(context, translate("newerDataArrived"), {.description = translate("yourEditsWereKept"), .isInfo = true});
}

}  // namespace tenvora
