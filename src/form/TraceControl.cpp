#include "form/TraceControl.h"

#include <exception>

#include "form/ErrorBox.h"

namespace trevalo {

TraceControl::TraceControl(std::function<void(std::function<void()>)> post)
    : post_(std::move(post)) {
  settings_.File = DefaultTraceFile();
  file_.OnFailure([this](const std::string& reason) { Fail(reason); });
}

TraceControl::~TraceControl() = default;

void TraceControl::Load() {
  settings_ = LoadTraceSettings();
  Apply();
}

void TraceControl::SetEnabled(bool enabled) {
  if (enabled == settings_.Enabled && enabled == Running()) return;
  settings_.Enabled = enabled;
  Save();
  Apply();
}

void TraceControl::SetFile(const std::string& path) {
  if (path.empty() || path == settings_.File) return;
  settings_.File = path;
  Save();
  file_.Stop();
  Apply();
}

void TraceControl::Apply() {
  if (!settings_.Enabled) {
    file_.Stop();
  } else if (!Running()) {
    std::string reason;
    if (!file_.Start(settings_.File, reason, TraceMaxBytes(settings_))) {
      Fail(reason);
      return;
    }
  }
  if (changed_) changed_();
}

void TraceControl::Fail(const std::string& reason) {
  file_.Stop();
  settings_.Enabled = false;
  Save();
  if (changed_) changed_();
  // Said from the event loop: a failure can come from inside a port operation, where a
  // modal box would let ticks and clicks run in the middle of it.
  const std::string text =
      "Журнал обмена не записывается: " + reason + ". Запись журнала выключена.";
  post_([text] { ShowMessageBox(text); });
}

void TraceControl::Save() {
  try {
    SaveTraceSettings(settings_);
  } catch (const std::exception&) {
    // The choice still holds for this run; the settings file says why at the next save.
  }
}

}  // namespace trevalo
