#pragma once
#include "features/reminders/presentation/page/ReminderPageDeps.h"

namespace tenvora {

class PageRegistry;

// The reminders page as the home shell's reminders tab and as the page of "/reminders".
void registerReminderPages(PageRegistry& pages, ReminderPageDeps deps);

}  // namespace tenvora
