/*
 * Loads and saves the window position and the device settings of one model in an INI settings
 * file. LoadSettings reads the file once, places the window, optionally takes ModelIndex from the
 * file, and then lays that model's section over the shared DeviceSettings through
 * DeviceSettingsFrom. ReadDeviceSettings lays the same section over the model's defaults instead,
 * for a file at any path. SaveSettings collects every key through GatherSaved and hands them to
 * IniFile::Write in one batch.
 */
#include "settings/Settings.h"

#include <cstdio>
#include <string>

#include "core/AppPaths.h"
#include "settings/IniFile.h"

namespace trevalo {
namespace {

const char* const kFormSection = "Form";
const char* const kDeviceSection = "Device";

std::string ModelSection(std::int32_t model) {
  // Model 3 gives the section "Device3".
  return kDeviceSection + std::to_string(model);
}

// Models with output modes keep the request-save option under its own key.
const char* SaveRequestKey(const ModelTraits& traits) {
  return traits.outputModes ? "DataNeedSaveReq" : "DataNeedSave";
}

// A model's section over the record s: keys the section lacks take the defaults, line settings
// the model does not let be chosen stay as s has them.
DeviceSettingsRecord DeviceSettingsFrom(const IniText& ini, std::int32_t m,
                                        DeviceSettingsRecord s) {
  const ModelTraits* traits = TraitsAt(m);
  // For an unknown model, no key is read and s comes back unchanged.
  if (traits == nullptr) return s;
  const std::string section = ModelSection(m);
  const DeviceSettingsRecord d = DefaultDeviceSettings(m);

  s.SerialNum = ini.ReadInteger(section, "SerialNum", d.SerialNum);
  // The range check runs after the read, so a stored 0 or 40 becomes 1.
  if (s.SerialNum > 32 || s.SerialNum < 1) s.SerialNum = 1;
  // Fixed4800Even models never read a baud rate; they keep the one s already has.
  if (traits->line != LineRule::Fixed4800Even) {
    s.SerialBaudRate = ini.ReadString(section, "SerialBaudRate", d.SerialBaudRate);
  }
  // Byte size, parity and stop bits are read only here; other line rules keep s's values.
  if (traits->line == LineRule::FromSettings) {
    s.SerialByteSize = ini.ReadInteger(section, "SerialByteSize", d.SerialByteSize);
    s.SerialParity = ini.ReadString(section, "SerialParity", d.SerialParity);
    s.SerialStopBits = ini.ReadString(section, "SerialStopBits", d.SerialStopBits);
  }
  s.DataFileName = ini.ReadString(section, "DataFileName", d.DataFileName);
  s.DataNeedSaveReq = ini.ReadBool(section, SaveRequestKey(*traits), d.DataNeedSaveReq);
  if (traits->outputModes) {
    s.DataNeedSaveCont = ini.ReadBool(section, "DataNeedSaveCont", d.DataNeedSaveCont);
    s.SettingsMode = ini.ReadString(section, "SettingsMode", d.SettingsMode);
    s.SettingsChkSum = ini.ReadBool(section, "SettingsChkSum", d.SettingsChkSum);
  }
  if (traits->stxSetting) s.SettingsStx = ini.ReadBool(section, "SettingsStx", d.SettingsStx);
  return s;
}

}  // namespace

const char* DefaultDataFileName(std::int32_t model) {
  const ModelTraits* traits = TraitsAt(model);
  // An unknown model gets an empty name, so its default DataFileName is DataDirectory() alone.
  return traits ? traits->dataFileName : "";
}

// Every field is the same for all models except DataFileName.
DeviceSettingsRecord DefaultDeviceSettings(std::int32_t model) {
  DeviceSettingsRecord d;
  d.SerialNum = 1;
  d.SerialBaudRate = kCbr9600;
  d.SerialByteSize = 7;
  d.SerialParity = kEvenParity;
  d.SerialStopBits = kTwoStopBits;
  d.DataFileName = DataDirectory() + DefaultDataFileName(model);
  d.DataNeedSaveReq = false;
  d.DataNeedSaveCont = false;
  d.SettingsMode = kModeRequest;
  d.SettingsChkSum = true;
  d.SettingsStx = true;
  return d;
}

void LoadSettings(std::int32_t model, SettingsHost& host) {
  const IniFile file(SettingsFilePath());
  const IniFile::Contents contents = file.Read();
  // A missing file prints nothing; only an unreadable one is reported, and its keys then take
  // their defaults.
  if (contents.read.outcome == RegularFileRead::Outcome::kUnreadable) {
    std::fprintf(stderr, "Settings file %s cannot be read (%s); using the default settings\n",
                 file.Path().c_str(), contents.read.problem.c_str());
  }
  const IniText& ini = contents.text;

  // A window put where no part of its title bar shows could never be found or moved again.
  const int centredLeft = (host.ScreenWidth() - host.WindowOuterWidth()) / 2;
  const int centredTop = (host.ScreenHeight() - host.WindowOuterHeight()) / 2;
  int left = ini.ReadInteger(kFormSection, "Left", centredLeft);
  int top = ini.ReadInteger(kFormSection, "Top", centredTop);
  if (!TitleBarOnAnyScreen(left, top, host.WindowOuterWidth(), host.TitleBarHeight(),
                           host.Screens())) {
    left = centredLeft;
    top = centredTop;
  }
  host.SetWindowLeft(left);
  host.SetWindowTop(top);

  // Any other model value only stops ModelIndex from being read; the section used is always
  // ModelIndex's.
  if (model == -1) ModelIndex = ini.ReadInteger(kDeviceSection, "ModelIndex", 0);
  // The window is already placed when an unknown ModelIndex stops the load here, and
  // DeviceSettings is left as it was.
  if (TraitsAt(ModelIndex) == nullptr) return;
  // Laid over the current DeviceSettings, so any line setting this model does not read keeps its
  // value in memory.
  DeviceSettings = DeviceSettingsFrom(ini, ModelIndex, DeviceSettings);
}

StoredDeviceSettings ReadDeviceSettings(const std::string& iniPath, std::int32_t model) {
  const IniFile::Contents contents = IniFile(iniPath).Read();
  StoredDeviceSettings stored;
  // Both a readable and an unreadable file count as found.
  stored.found = contents.read.outcome != RegularFileRead::Outcome::kMissing;
  if (contents.read.outcome == RegularFileRead::Outcome::kUnreadable) {
    stored.problem = contents.read.problem;
  }
  // Laid over the defaults, not over the shared DeviceSettings, so this read leaves the window's
  // state alone.
  stored.settings = DeviceSettingsFrom(contents.text, model, DefaultDeviceSettings(model));
  return stored;
}

namespace {

// The keys of one save, in the order written.
void GatherSaved(std::int32_t model, SettingsHost& host, IniChanges& ini) {
  ini.WriteInteger(kFormSection, "Left", host.WindowLeft());
  ini.WriteInteger(kFormSection, "Top", host.WindowTop());
  if (model == -1) ini.WriteInteger(kDeviceSection, "ModelIndex", ModelIndex);

  const std::int32_t m = ModelIndex;
  const ModelTraits* traits = TraitsAt(m);
  if (traits == nullptr) return;
  const std::string section = ModelSection(m);
  const DeviceSettingsRecord& s = DeviceSettings;

  ini.WriteInteger(section, "SerialNum", s.SerialNum);
  // BaudOnly models write the baud rate here, and FromSettings models write it further down with
  // the rest of the line settings. Fixed4800Even models never write it, which matches what
  // DeviceSettingsFrom reads.
  if (traits->line == LineRule::BaudOnly) {
    ini.WriteString(section, "SerialBaudRate", s.SerialBaudRate);
  }
  ini.WriteString(section, "DataFileName", s.DataFileName);
  // The same key choice as in reading, so a saved value is found again on the next load.
  ini.WriteBool(section, SaveRequestKey(*traits), s.DataNeedSaveReq);
  if (traits->outputModes) ini.WriteBool(section, "DataNeedSaveCont", s.DataNeedSaveCont);
  if (traits->line == LineRule::FromSettings) {
    ini.WriteString(section, "SerialBaudRate", s.SerialBaudRate);
    ini.WriteInteger(section, "SerialByteSize", s.SerialByteSize);
    ini.WriteString(section, "SerialParity", s.SerialParity);
    ini.WriteString(section, "SerialStopBits", s.SerialStopBits);
  }
  if (traits->outputModes) {
    ini.WriteString(section, "SettingsMode", s.SettingsMode);
    ini.WriteBool(section, "SettingsChkSum", s.SettingsChkSum);
  }
  if (traits->stxSetting) ini.WriteBool(section, "SettingsStx", s.SettingsStx);
}

}  // namespace

void SaveSettings(std::int32_t model, SettingsHost& host) {
  // All keys gathered first, so the file is written in a single call.
  IniChanges changes;
  GatherSaved(model, host, changes);
  IniFile(SettingsFilePath()).Write(changes);
}

}  // namespace trevalo
