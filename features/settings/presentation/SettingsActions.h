#pragma once
#include "features/settings/presentation/SettingsBloc.h"

namespace tenvora {

// The actions the theme and language controls share (the login page now, the settings page later).
void selectThemeModeAction(SettingsBloc& settings, ThemeMode mode);
// Switches between the two languages: "am" from "en", "en" from anything else.
void selectLanguageAction(SettingsBloc& settings);

}  // namespace tenvora
