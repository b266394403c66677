#pragma once
// LoadSettings / SaveSettings: "Trevalo.ini" beside the executable.
#include <cstdint>
#include <string>
#include <vector>

#include "settings/DeviceSettings.h"
#include "settings/WindowPlacement.h"

namespace trevalo {

// The window's side of the settings: its position and outer size, and the screen size.
class SettingsHost {
 public:
  virtual ~SettingsHost() = default;
  virtual int WindowLeft() const = 0;
  virtual int WindowTop() const = 0;
  virtual void SetWindowLeft(int left) = 0;
  virtual void SetWindowTop(int top) = 0;
  virtual int WindowOuterWidth() const = 0;
  virtual int WindowOuterHeight() const = 0;
  virtual int ScreenWidth() const = 0;
  virtual int ScreenHeight() const = 0;
  // Every screen of the desktop, and the height of the title bar at the top of the frame.
  virtual std::vector<ScreenArea> Screens() const = 0;
  virtual int TitleBarHeight() const = 0;
};

// model: a model index, or -1 to read ModelIndex from the file too. Never raises: a file that
// cannot be read gives the defaults and one line on standard error. A stored window position
// that leaves no part of the title bar on any screen gives way to the centred one.
void LoadSettings(std::int32_t model, SettingsHost& host);

// model: any value, or -1 to write ModelIndex too. The section written is always that of
// ModelIndex. All keys go into the file in one replace. Raises
// EIniFileException("Unable to write to <path>") when the write fails, the file left as it was.
void SaveSettings(std::int32_t model, SettingsHost& host);

// A model's section of the settings file at iniPath as LoadSettings reads it, over the defaults;
// for the command-line reader, which uses a scale's line settings as the window has them.
struct StoredDeviceSettings {
  DeviceSettingsRecord settings;  // the defaults when the file gave nothing
  bool found = false;             // something is at the path
  std::string problem;            // in English: why what is there cannot be read
};
StoredDeviceSettings ReadDeviceSettings(const std::string& iniPath, std::int32_t model);

// The values LoadSettings takes for the keys a model's section lacks, as a fresh settings file
// gives them.
DeviceSettingsRecord DefaultDeviceSettings(std::int32_t model);

// The default results-file name of a model ("Mettler_toledo_tiger_15.txt" for 0).
const char* DefaultDataFileName(std::int32_t model);

}  // namespace trevalo
