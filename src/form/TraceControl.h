#pragma once
// The program's trace file, by section Trace of the settings file: started at start-up when
// Enabled is 1, switched from the monitor window, and switched off (with one box saying why)
// when a line cannot be written.
#include <functional>
#include <string>

#include "serial/TraceFile.h"
#include "settings/TraceSettings.h"

namespace trevalo {

class TraceControl {
 public:
  // post: runs a call from the event loop later (the box of a failure is shown so).
  explicit TraceControl(std::function<void(std::function<void()>)> post);
  ~TraceControl();
  TraceControl(const TraceControl&) = delete;
  TraceControl& operator=(const TraceControl&) = delete;

  // Reads the section and starts the trace when it is enabled.
  void Load();
  // Switches the trace on or off and keeps the choice in the settings file; a trace that
  // cannot start shows its reason and stays off.
  void SetEnabled(bool enabled);
  // A new path; a running trace goes on in the new file.
  void SetFile(const std::string& path);

  const TraceSettings& Settings() const { return settings_; }
  bool Running() const { return file_.Running(); }

  // Told after every change of state (the monitor's check box follows it).
  void OnChanged(std::function<void()> changed) { changed_ = std::move(changed); }

 private:
  void Apply();
  void Fail(const std::string& reason);
  void Save();

  std::function<void(std::function<void()>)> post_;
  TraceSettings settings_;
  TraceFile file_;
  std::function<void()> changed_;
};

}  // namespace trevalo
