#pragma once

class QApplication;

namespace tenvora {

class Preferences;

// The stored theme and language, in force before the first page start-up shows of its own (before the
// registry and the settings state exist). Unreadable settings give the defaults; nothing is written.
void applyStoredLooks(QApplication& app, const Preferences& preferences);

}  // namespace tenvora
