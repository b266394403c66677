#pragma once
// The fixture of the settings tests: a fresh folder stands for the executable's, the device
// settings start at their defaults, and both are given back when the test ends.
#include <gtest/gtest.h>

#include <string>

#include "FakeSettingsHost.h"
#include "core/AppPaths.h"
#include "settings/DeviceSettings.h"
#include "settings/Settings.h"
#include "support/TempDir.h"

namespace trevalo::test {

class SettingsFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetExecutableDirectory(dir_.Path());
    ResetDeviceSettings();
  }
  void TearDown() override {
    ResetDeviceSettings();
    SetExecutableDirectory(savedDirectory_);
  }

  // The settings file in the executable's folder, its bytes, and writing them.
  std::string Ini() const { return SettingsFilePath(); }
  std::string Text() const { return ReadFileBytes(Ini()); }
  void Put(const std::string& text) { WriteFileBytes(Ini(), text); }

  const std::string savedDirectory_ = ExecutableDirectory();
  TempDir dir_;
  FakeSettingsHost host_;
};

}  // namespace trevalo::test
