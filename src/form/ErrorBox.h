#pragma once
// How raised errors reach the user: every entry point from the window's event loop (handlers,
// ticks, start-up, shutdown) runs inside RunGuarded, so no exception ever crosses into the
// toolkit.
#include <functional>
#include <string>

#include "core/Ui.h"
#include "form/Controls.h"

namespace trevalo {

// Receives the final text of each error box instead of a box. Tests record the texts; an empty
// sink restores the box. Each setter here returns what it replaced.
using MessageSink = std::function<void(const std::string& utf8Text)>;
MessageSink SetMessageSink(MessageSink sink);

// A box as the window shows it: caption, text, the informative text below it, and what it is
// about.
struct BoxMessage {
  std::string caption;
  std::string text;
  std::string detail;
  BoxSubject subject = BoxSubject::kOther;
};

// Shows a modal box. The window installs its own while it exists; without one the texts go to
// standard error.
using BoxPresenter = std::function<void(const BoxMessage& box)>;
BoxPresenter SetBoxPresenter(BoxPresenter presenter);

// Once the program is being stopped by a signal no box may hold it up: texts go to stderr.
bool SetShuttingDown(bool shuttingDown);

// Shows a raised error's text in the error box, with the full-stop rule of the default error
// report applied.
void ShowErrorBox(const std::string& text, const std::string& detail = "",
                  BoxSubject subject = BoxSubject::kOther);

// Shows text exactly as given in the same box: the messages the polling tick shows itself are
// not raised errors, so no full stop is added to them. detail, where given, is the box's
// informative text below it (the cause of a port failure).
void ShowMessageBox(const std::string& text, const std::string& detail = "",
                    BoxSubject subject = BoxSubject::kOther);

// Runs step; an AppError or any other std::exception ends it and is shown in the error box.
void RunGuarded(const std::function<void()>& step);

}  // namespace trevalo
