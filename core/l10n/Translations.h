#pragma once
#include <QCoroTask>

#include "core/l10n/TextTable.h"

namespace tenvora {

// A language's table, built at once.
TextTable buildTranslations(AppLocale locale);
// The same, asynchronously: a table other than English is read after the event loop had a turn,
// so the switch that asks for it never holds up the frame that asked.
QCoro::Task<TextTable> loadTranslations(AppLocale locale);

}  // namespace tenvora
