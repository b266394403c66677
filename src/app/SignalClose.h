#pragma once
// SIGTERM and SIGINT close the main window the orderly way (its close runs FormDestroy), so
// the settings are saved when the desktop session ends or the user presses Ctrl+C.
#include <functional>

namespace trevalo {

// Installs the handlers; onSignal runs in the event loop, never in the signal handler.
// Returns false when the self-pipe or the handlers cannot be set up.
bool InstallCloseOnSignal(std::function<void()> onSignal);

}  // namespace trevalo
