#pragma once
// LoadSettings / SaveSettings: "Trevalo.ini" beside the executable.
#include <cstdint>

#include "settings/DeviceSettings.h"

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
};

// model: a model index, or -1 to read ModelIndex from the file too. Never raises.
void LoadSettings(std::int32_t model, SettingsHost& host);

// model: any value, or -1 to write ModelIndex too. The section written is always that of
// ModelIndex. Raises EIniFileException("Unable to write to <path>") when a write fails.
void SaveSettings(std::int32_t model, SettingsHost& host);

// The values LoadSettings takes for the keys a model's section lacks, as a fresh settings file
// gives them; also the starting point of the command-line reader, which reads no file.
DeviceSettingsRecord DefaultDeviceSettings(std::int32_t model);

// The default results-file name of a model ("Mettler_toledo_tiger_15.txt" for 0).
const char* DefaultDataFileName(std::int32_t model);

}  // namespace trevalo
