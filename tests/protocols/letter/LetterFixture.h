#pragma once
// A letter-protocol scale on the scripted line, with the window recorded and a results file in a
// fresh folder.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "core/Errors.h"
#include "core/FormatSettings.h"
#include "core/ReadingTime.h"
#include "protocols/ContinuousOutput.h"
#include "protocols/LetterCommands.h"
#include "results/ResultsLog.h"
#include "serial/Link.h"
#include "serial/fake/FakeSerialPort.h"
#include "settings/DeviceSettings.h"
#include "support/FakeUi.h"
#include "support/ProgramState.h"
#include "support/ScopedHooks.h"
#include "support/TempDir.h"

namespace trevalo::test {

class LetterFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    line = InstallFakeSerial();
    DeviceSettings.SerialNum = 3;
    DeviceSettings.SerialBaudRate = kCbr9600;
    DeviceSettings.SerialByteSize = 8;
    DeviceSettings.SerialParity = kNoParity;
    DeviceSettings.SerialStopBits = kOneStopBit;
    DeviceSettings.DataFileName = dir.File("results.txt");
    ui.readingTime = "earlier";
    ui.memo = "previous";
  }

  void TearDown() override { ResetLink(); }

  // Opens the port for the model as the window would, then forgets the switches it made.
  void Open(Model model, const char* mode = kModeRequest) {
    ModelIndex = IndexOf(model);
    DeviceSettings.SettingsMode = mode;
    OpenPort(ui);
    ui.timerSwitches.clear();
  }

  // The message of the error a step raised, as the window's guard would show it; "" for none.
  static std::string RaisedBy(const std::function<void()>& step) {
    try {
      step();
    } catch (const AppError& e) {
      return e.what();
    }
    return "";
  }

  // The moment FakeUi::now shows as "dd.mm.yy hh:nn".
  static constexpr const char* kStamp = "05.03.09 14:07";

  std::string LogFile() const {
    return FileExists(DeviceSettings.DataFileName) ? ReadFileBytes(DeviceSettings.DataFileName)
                                                   : std::string("<none>");
  }
  static std::string Block(const std::string& text) {
    return std::string("\r\n") + kStamp + "\r\n" + text;
  }

  ScopedHooks hooks;
  TempDir dir;
  FakeUi ui;
  std::shared_ptr<FakeLine> line;
};

}  // namespace trevalo::test
