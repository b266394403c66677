#pragma once
// trevalo.exe under Wine on the virtual display of the run, against the Linux scale-sim:
// the program runs from a folder of its own (its Trevalo.ini and results files beside it),
// its port COM5 is Wine's link to the simulator's pseudo-terminal, and trevalo-probe.exe reads
// and works its controls. Needs the Wine set-up of scripts/test-windows (WINEPREFIX, DISPLAY,
// a running server) and TREVALO_WINDOWS_BIN, the folder of the Windows build's programs.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "form/Controls.h"
#include "support/ChildProgram.h"
#include "support/TempDir.h"
#include "windows/probe/LineText.h"

namespace trevalo::test {

// The port the window tests put the simulator on.
inline constexpr int kScalePort = 5;

class WineWindow : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // scale-sim with these options, logging what it receives; Wine's COM5 (or port) is led to it.
  void StartSimulator(const std::vector<std::string>& options, int port = kScalePort);
  // Ends the simulator: its pseudo-terminal goes away, and COM5 leads nowhere.
  void StopSimulator();
  // Sends a command to the simulator, which must accept it.
  void Sim(const std::string& command);
  // What the simulator has logged so far of what it received and answered.
  std::string SimLog() const;

  // Writes Trevalo.ini (CR LF line ends added) and starts the program; waits for its window.
  void StartProgram(const std::string& ini);
  // Starts this copy of the program (a Linux or a Windows path) as it is, from the test's
  // folder; waits for its window.
  void StartProgramAt(const std::string& program);
  // Closes the window as its close button does and waits for the program to end.
  void CloseProgram();
  std::string SettingsFile() const;
  std::string ResultsFile(const std::string& name) const;

  // One probe command; a failed test when the probe answers with an error.
  std::string Probe(const std::string& command);
  // The answer as it is, "ok ..." or "error ...".
  std::string ProbeRaw(const std::string& command);

  // The control's ID, and its texts and state as the probe gives them.
  static std::string Id(Control control);
  std::string Text(Control control);
  std::string State(Control control);
  bool Enabled(Control control);
  // A box that has come up: its caption, its text and its buttons.
  struct Box {
    std::string caption, text, buttons;
  };
  Box WaitForBox(int timeoutMs = 20000);

  // Polls until the condition holds or the time is up.
  static bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 20000);
  bool WaitForText(Control control, const std::string& text, int timeoutMs = 20000);

  TempDir dir_;  // the program's folder
  std::string prefix_;
  std::string binDir_;

 private:
  std::unique_ptr<ChildProgram> sim_;
  std::unique_ptr<ChildProgram> program_;
  std::unique_ptr<ChildProgram> probe_;
  int simPort_ = kScalePort;
};

// The probe's escaped text as it is.
using probe::Unescape;

}  // namespace trevalo::test
