#pragma once
// The model in force and its settings, as every part of the program reads them.
#include <cstdint>
#include <string>

#include "core/Models.h"

namespace trevalo {

// Line-setting and output-mode tokens; compared exactly and case-sensitively.
inline constexpr const char* kCbr1200 = "CBR_1200";
inline constexpr const char* kCbr2400 = "CBR_2400";
inline constexpr const char* kCbr4800 = "CBR_4800";
inline constexpr const char* kCbr9600 = "CBR_9600";
inline constexpr const char* kNoParity = "NOPARITY";
inline constexpr const char* kEvenParity = "EVENPARITY";
inline constexpr const char* kOddParity = "ODDPARITY";
inline constexpr const char* kOneStopBit = "ONESTOPBIT";
inline constexpr const char* kTwoStopBits = "TWOSTOPBITS";
// kModeRequest and kModeContinuous: core/Models.h.

struct DeviceSettingsRecord {
  std::int32_t SerialNum = 1;
  std::string SerialBaudRate;
  std::int32_t SerialByteSize = 0;
  std::string SerialParity;
  std::string SerialStopBits;
  std::string DataFileName;
  bool DataNeedSaveReq = false;
  bool DataNeedSaveCont = false;
  std::string SettingsMode;
  bool SettingsChkSum = false;
  bool SettingsStx = false;
};

// The selected model, 0..5 in the order of the model list; the file may hold any value.
extern std::int32_t ModelIndex;
extern DeviceSettingsRecord DeviceSettings;

// Back to the values before the first load (tests, and nothing else).
void ResetDeviceSettings();

}  // namespace trevalo
