#pragma once
#include <QColor>
#include <QCoroTask>
#include <QString>

#include <chrono>

#include "core/ui/icons/UiIcon.h"

class QWidget;

namespace tenvora {

struct ConfirmationTexts {
  QString titleKey;
  QString messageKey;
  QString confirmKey;
  UiIcon icon{};
  QColor accent;
};

// The shared confirmation: true only after confirm, and then only once `returnDelay` has passed since the
// dialog closed; cancel and any other dismissal give false.
QCoro::Task<bool> showConfirmationDialog(QWidget* context, ConfirmationTexts texts, std::chrono::milliseconds returnDelay);

ConfirmationTexts fetchConfirmation();
ConfirmationTexts backupConfirmation();
ConfirmationTexts deleteConfirmation();

}  // namespace tenvora
