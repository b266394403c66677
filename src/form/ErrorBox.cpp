#include "form/ErrorBox.h"

#include <cstdio>
#include <exception>
#include <utility>

#include "core/Errors.h"
#include "form/LinkTexts.h"
#include "serial/PortError.h"

namespace trevalo {
namespace {
MessageSink& Sink() {
  static MessageSink sink;
  return sink;
}
BoxPresenter& Presenter() {
  static BoxPresenter presenter;
  return presenter;
}
bool shuttingDownNow = false;

void ToStandardError(const std::string& text, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", kApplicationTitle, text.c_str());
  if (!detail.empty()) std::fprintf(stderr, "%s: %s\n", kApplicationTitle, detail.c_str());
}
}  // namespace

MessageSink SetMessageSink(MessageSink sink) {
  return std::exchange(Sink(), std::move(sink));
}

BoxPresenter SetBoxPresenter(BoxPresenter presenter) {
  return std::exchange(Presenter(), std::move(presenter));
}

bool SetShuttingDown(bool shuttingDown) {
  return std::exchange(shuttingDownNow, shuttingDown);
}

void ShowErrorBox(const std::string& text, const std::string& detail, BoxSubject subject) {
  ShowMessageBox(WithFullStop(text), detail, subject);
}

void ShowMessageBox(const std::string& text, const std::string& detail, BoxSubject subject) {
  if (Sink()) {
    Sink()(text);
  } else if (shuttingDownNow || !Presenter()) {
    ToStandardError(text, detail);
  } else {
    Presenter()({kApplicationTitle, text, detail, subject});
  }
}

void RunGuarded(const std::function<void()>& step) {
  // The box is shown outside the catch blocks: a box runs a nested event loop, and the next
  // handler it lets in must not run while this exception is still being handled.
  std::string message;
  std::string detail;
  BoxSubject subject = BoxSubject::kOther;
  try {
    step();
    return;
  } catch (const EPortError& error) {
    // The port's failures say what the system said and about which device, below the text.
    message = error.what();
    detail = PortErrorDetail(error.Cause());
    subject = BoxSubject::kPortFailure;
  } catch (const AppError& error) {
    message = error.what();
  } catch (const std::exception& error) {
    message = error.what();
  } catch (...) {
    message = "Unknown error";
  }
  try {
    ShowErrorBox(message, detail, subject);
  } catch (...) {
    // A failing sink must not let an exception into the event loop either.
  }
}

}  // namespace trevalo
