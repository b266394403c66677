#include "settings/Settings.h"

#include <string>

#include "core/AppPaths.h"
#include "settings/IniFile.h"

namespace trevalo {
namespace {

const char* const kFormSection = "Form";
const char* const kDeviceSection = "Device";

bool IsKnownModel(std::int32_t model) {
  return model >= 0 && model < kModelCount;
}

// Models 1 and 2 have adjustable lines and an output mode; the others a fixed line.
bool IsAdjustableModel(std::int32_t model) {
  return model == 1 || model == 2;
}

std::string ModelSection(std::int32_t model) {
  return kDeviceSection + std::to_string(model);
}

// Models 1 and 2 keep the request-save option under its own key.
const char* SaveRequestKey(std::int32_t model) {
  return IsAdjustableModel(model) ? "DataNeedSaveReq" : "DataNeedSave";
}

}  // namespace

const char* DefaultDataFileName(std::int32_t model) {
  static const char* const kNames[kModelCount] = {
      "Mettler_toledo_tiger_15.txt", "Mettler_toledo_Wildcat.txt",
      "Mettler_toledo_Kingbird.txt", "ICS_NT.txt",
      "Mettler_toledo_Tiger_E.txt",  "ICS_AW.txt"};
  return IsKnownModel(model) ? kNames[model] : "";
}

void LoadSettings(std::int32_t model, SettingsHost& host) {
  const IniFile ini(SettingsFilePath());

  // Each edge moves as soon as it is read, with no check that the window stays on screen.
  host.SetWindowLeft(
      ini.ReadInteger(kFormSection, "Left", (host.ScreenWidth() - host.WindowOuterWidth()) / 2));
  host.SetWindowTop(
      ini.ReadInteger(kFormSection, "Top", (host.ScreenHeight() - host.WindowOuterHeight()) / 2));

  if (model == -1) ModelIndex = ini.ReadInteger(kDeviceSection, "ModelIndex", 0);

  const std::int32_t m = ModelIndex;
  if (!IsKnownModel(m)) return;
  const std::string section = ModelSection(m);
  DeviceSettingsRecord& s = DeviceSettings;
  const bool adjustable = IsAdjustableModel(m);

  s.SerialNum = ini.ReadInteger(section, "SerialNum", 1);
  if (s.SerialNum > 32 || s.SerialNum < 1) s.SerialNum = 1;
  if (adjustable || m == 4) s.SerialBaudRate = ini.ReadString(section, "SerialBaudRate", kCbr9600);
  if (adjustable) {
    s.SerialByteSize = ini.ReadInteger(section, "SerialByteSize", 7);
    s.SerialParity = ini.ReadString(section, "SerialParity", kEvenParity);
    s.SerialStopBits = ini.ReadString(section, "SerialStopBits", kTwoStopBits);
  }
  s.DataFileName =
      ini.ReadString(section, "DataFileName", ExecutableDirectory() + DefaultDataFileName(m));
  s.DataNeedSaveReq = ini.ReadBool(section, SaveRequestKey(m), false);
  if (adjustable) {
    s.DataNeedSaveCont = ini.ReadBool(section, "DataNeedSaveCont", false);
    s.SettingsMode = ini.ReadString(section, "SettingsMode", kModeRequest);
    s.SettingsChkSum = ini.ReadBool(section, "SettingsChkSum", true);
  }
  if (m == 2) s.SettingsStx = ini.ReadBool(section, "SettingsStx", true);
}

void SaveSettings(std::int32_t model, SettingsHost& host) {
  IniFile ini(SettingsFilePath());

  ini.WriteInteger(kFormSection, "Left", host.WindowLeft());
  ini.WriteInteger(kFormSection, "Top", host.WindowTop());
  if (model == -1) ini.WriteInteger(kDeviceSection, "ModelIndex", ModelIndex);

  const std::int32_t m = ModelIndex;
  if (!IsKnownModel(m)) return;
  const std::string section = ModelSection(m);
  const DeviceSettingsRecord& s = DeviceSettings;

  ini.WriteInteger(section, "SerialNum", s.SerialNum);
  if (m == 4) ini.WriteString(section, "SerialBaudRate", s.SerialBaudRate);
  ini.WriteString(section, "DataFileName", s.DataFileName);
  ini.WriteBool(section, SaveRequestKey(m), s.DataNeedSaveReq);
  if (IsAdjustableModel(m)) {
    ini.WriteBool(section, "DataNeedSaveCont", s.DataNeedSaveCont);
    ini.WriteString(section, "SerialBaudRate", s.SerialBaudRate);
    ini.WriteInteger(section, "SerialByteSize", s.SerialByteSize);
    ini.WriteString(section, "SerialParity", s.SerialParity);
    ini.WriteString(section, "SerialStopBits", s.SerialStopBits);
    ini.WriteString(section, "SettingsMode", s.SettingsMode);
    ini.WriteBool(section, "SettingsChkSum", s.SettingsChkSum);
  }
  if (m == 2) ini.WriteBool(section, "SettingsStx", s.SettingsStx);
}

}  // namespace trevalo
