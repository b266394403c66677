#pragma once
// How raised errors reach the user: every entry point from Qt's event loop (handlers, ticks,
// start-up, shutdown) runs inside RunGuarded, so no exception ever crosses into Qt.
#include <functional>
#include <string>

class QWidget;

namespace trevalo {

inline constexpr const char* kApplicationTitle = "Trevalo1401";

// Receives the final text of each error box. The default opens a modal QMessageBox captioned
// with the application title, with the error icon and an OK button.
using MessageSink = std::function<void(const std::string& utf8Text)>;
// Tests record the texts instead of opening boxes; an empty sink restores the modal box.
// Each setter here returns what it replaced.
MessageSink SetMessageSink(MessageSink sink);

// The owner of the boxes while it is visible; nullptr before the window is shown.
QWidget* SetMessageOwner(QWidget* owner);

// Once the program is being stopped by a signal no box may hold it up: texts go to stderr.
bool SetShuttingDown(bool shuttingDown);

// Shows a raised error's text in the error box, with the full-stop rule of the default error
// report applied.
void ShowErrorBox(const std::string& text, const std::string& detail = "");

// Shows text exactly as given in the same box: the messages the polling tick shows itself are
// not raised errors, so no full stop is added to them. detail, where given, is the box's
// informative text below it (the cause of a port failure).
void ShowMessageBox(const std::string& text, const std::string& detail = "");

// Runs step; an AppError or any other std::exception ends it and is shown in the error box.
void RunGuarded(const std::function<void()>& step);

}  // namespace trevalo
