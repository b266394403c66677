#pragma once
// SIGTERM, SIGINT and SIGHUP close the main window the orderly way (its close runs
// FormDestroy), so the settings are saved when the desktop session ends, the user presses
// Ctrl+C or the terminal that started the program goes away.
#include <functional>

namespace trevalo {

class TForm1;

// Installs the handlers; onSignal runs in the event loop, never in the signal handler. A SIGHUP
// ignored since the start (nohup) is left ignored.
// Returns false when the self-pipe or the handlers cannot be set up.
bool InstallCloseOnSignal(std::function<void()> onSignal);

// What a signal does at any moment, even while a box waits for an OK that nobody will give:
// the window's close (FormLogic::Close), then the waits still running and the event loop end.
void CloseProgram(TForm1& form);

}  // namespace trevalo
