#pragma once
// A three-byte-command scale on the scripted line, with the window recorded and a results file
// in a fresh folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/FormatSettings.h"
#include "core/ReadingTime.h"
#include "protocols/Reading.h"
#include "results/ResultsLog.h"
#include "serial/Link.h"
#include "serial/fake/FakeSerialPort.h"
#include "settings/DeviceSettings.h"
#include "support/FakeUi.h"
#include "support/ProgramState.h"
#include "support/ScopedHooks.h"
#include "support/TempDir.h"

namespace trevalo::test {

class ThreeByteFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    line = InstallFakeSerial();
    DeviceSettings.SerialNum = 3;
    DeviceSettings.DataFileName = dir.File("results.txt");
  }

  void TearDown() override { ResetLink(); }

  // Opens the port for the model as the window would; what the opening did is forgotten.
  void Open(std::int32_t model) {
    ModelIndex = model;
    OpenPort(ui);
    line->calls.clear();
    line->receivePurges = 0;
    ui.timerSwitches.clear();
  }

  std::string LogFile() const {
    return FileExists(DeviceSettings.DataFileName) ? ReadFileBytes(DeviceSettings.DataFileName)
                                                   : std::string("<none>");
  }

  static std::string Frame(char command) { return std::string("\0\0", 2) + command; }

  ScopedHooks hooks;
  TempDir dir;
  FakeUi ui;
  std::shared_ptr<FakeLine> line;
};

}  // namespace trevalo::test
