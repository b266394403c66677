/*
 * Checks the command-line options against the chosen model and fills the shared ModelIndex and
 * DeviceSettings from the model's defaults, then its stored section of the settings file, then
 * each option given. SetUpScale first refuses a command, --mode or --checksum the model's traits
 * do not allow. It then applies the model's line rule to a copy and compares the result with what
 * was asked, so a model with a fixed line reports the baud, data bits, parity or stop bits it will
 * not take. The port helpers turn a COM<n> name into a number or a device path, using the settings
 * file's port list. Errors come back as text, and an empty string means success.
 */
#include "ScaleSetup.h"

#include <cctype>

#include "core/AppPaths.h"
#include "core/Models.h"
#include "serial/DeviceList.h"
#include "serial/DevicePath.h"
#include "serial/LineTables.h"
#include "serial/Link.h"
#include "settings/DeviceSettings.h"
#include "settings/Settings.h"

namespace trevalo::cli {
namespace {

// Whether the window's button for the action sends this model anything.
bool TakesCommand(const ModelTraits& traits, Action action) {
  switch (action) {
    case Action::kTare:
      return traits.tare;
    case Action::kPrice:
      return traits.price;
    case Action::kZero:
      return traits.zero;
    case Action::kClear:
      return traits.clear;
    default:
      // Any other action, such as a plain read, counts as taken by every model.
      return true;
  }
}

const char* ActionWord(Action action) {
  switch (action) {
    case Action::kTare:
      return "tare";
    case Action::kPrice:
      return "price";
    case Action::kZero:
      return "zero";
    case Action::kClear:
      return "clear";
    default:
      return "read";
  }
}

const char* ParityWord(std::uint8_t parity) {
  // Uses the same 2 = even, 1 = odd, else none coding that CheckLine builds from the parity token.
  return parity == 2 ? "even" : parity == 1 ? "odd" : "none";
}

// The line the model runs on against what was asked: the tables force the fixed values, so a
// requested field that comes out different is one the model does not let be chosen.
std::string CheckLine(const ReadOptions& o, const LineConfig& line) {
  const std::string model = ModelName(o.model);
  // The baud token is compared as text: "CBR_9600" passes against a line at 9600, while "CBR_4800"
  // fails.
  if (o.baudToken && *o.baudToken != "CBR_" + std::to_string(line.baudRate)) {
    return model + " runs at " + std::to_string(line.baudRate) + " baud only";
  }
  if (o.dataBits && *o.dataBits != line.byteSize) {
    return model + " runs with " + std::to_string(line.byteSize) + " data bits only";
  }
  if (o.parityToken) {
    // Any token other than even or odd counts as no parity.
    const std::uint8_t asked = *o.parityToken == kEvenParity  ? 2
                               : *o.parityToken == kOddParity ? 1
                                                              : 0;
    if (asked != line.parity)
      return model + " runs with parity " + ParityWord(line.parity) + " only";
  }
  // The two-stop-bit token maps to 2 and any other token to 0, so one stop bit must be 0 in the
  // line config; asking for two on a model fixed at 0 gives "runs with 1 stop bit only".
  if (o.stopBitsToken && (*o.stopBitsToken == kTwoStopBits ? 2 : 0) != line.stopBits) {
    return model + " runs with " + (line.stopBits == 2 ? "2" : "1") + " stop bit" +
           (line.stopBits == 2 ? "s" : "") + " only";
  }
  return "";
}

}  // namespace

std::string SetUpScale(const ReadOptions& o) {
  const ModelTraits& traits = *TraitsAt(o.model);
  if (!TakesCommand(traits, o.action)) {
    return std::string(traits.name) + " takes no " + ActionWord(o.action) + " command";
  }
  if (o.modeToken && !traits.outputModes) {
    return "--mode is for Mettler Toledo Wildcat and Kingbird only";
  }
  // Only the Wildcat's status records carry a check character.
  if (o.checksum && o.model != IndexOf(Model::Wildcat)) {
    return "--checksum is for Mettler Toledo Wildcat only";
  }

  // These globals are set before the file is read, so even an error return leaves them holding the
  // model and its defaults.
  ModelIndex = o.model;
  DeviceSettings = DefaultDeviceSettings(o.model);
  // The line and the output as the window has them for the model; a missing file of the
  // program's own is a fresh one.
  const std::string file = SettingsFileOf(o);
  const StoredDeviceSettings read = ReadDeviceSettings(file, o.model);
  if (!read.problem.empty()) return "cannot read the settings file " + file + ": " + read.problem;
  // A missing file is an error only when --settings named it; otherwise the record read is copied
  // as it stands.
  if (!read.found && !o.settingsFile.empty()) return "no settings file " + file;
  const DeviceSettingsRecord& stored = read.settings;
  DeviceSettings.SerialBaudRate = stored.SerialBaudRate;
  DeviceSettings.SerialByteSize = stored.SerialByteSize;
  DeviceSettings.SerialParity = stored.SerialParity;
  DeviceSettings.SerialStopBits = stored.SerialStopBits;
  DeviceSettings.SettingsMode = stored.SettingsMode;
  DeviceSettings.SettingsChkSum = stored.SettingsChkSum;
  DeviceSettings.SettingsStx = stored.SettingsStx;
  DeviceSettings.DataNeedSaveReq = false;
  DeviceSettings.DataNeedSaveCont = false;
  // The options are applied after the stored values, so an option always wins over the file.
  if (o.baudToken) DeviceSettings.SerialBaudRate = *o.baudToken;
  if (o.dataBits) DeviceSettings.SerialByteSize = *o.dataBits;
  if (o.parityToken) DeviceSettings.SerialParity = *o.parityToken;
  if (o.stopBitsToken) DeviceSettings.SerialStopBits = *o.stopBitsToken;
  if (o.modeToken) DeviceSettings.SettingsMode = *o.modeToken;
  if (o.checksum) DeviceSettings.SettingsChkSum = *o.checksum;
  // Traces and the link's own messages name the port by this number.
  if (const std::int32_t number = PortNumberOf(o.port, file)) DeviceSettings.SerialNum = number;

  // The line rule goes on a copy, so DeviceSettings keeps the requested values while the check
  // sees the forced ones.
  DeviceSettingsRecord applied = DeviceSettings;
  ApplyLineRule(o.model, applied);
  return CheckLine(o, LineConfigOf(applied));
}

std::int32_t ComNumber(const std::string& port) {
  // This accepts "COM" followed by one to nine digits with no leading zero: "com12" gives 12,
  // while "COM0", "COM01" and "COMx" give 0. Nine digits always fit an int32, so stoi cannot
  // overflow.
  if (port.size() > 3 && port.size() <= 12 &&
      std::toupper(static_cast<unsigned char>(port[0])) == 'C' &&
      std::toupper(static_cast<unsigned char>(port[1])) == 'O' &&
      std::toupper(static_cast<unsigned char>(port[2])) == 'M' &&
      port.find_first_not_of("0123456789", 3) == std::string::npos && port[3] != '0') {
    return std::stoi(port.substr(3));
  }
  return 0;
}

std::string SettingsFileOf(const ReadOptions& options) {
  return options.settingsFile.empty() ? SettingsFilePath() : options.settingsFile;
}

std::int32_t PortNumberOf(const std::string& port, const std::string& settingsFile) {
  if (const std::int32_t number = ComNumber(port)) return number;
  const std::vector<int> numbers = PortsLeadingTo(port, settingsFile);
  // The first port the settings file lists for the device, or 0 when it lists none.
  return numbers.empty() ? 0 : numbers.front();
}

std::string ResolvePort(const std::string& port, const std::string& settingsFile) {
  if (const std::int32_t number = ComNumber(port)) {
    const std::string windowsPath = DevicePathFor(number);
    return DeviceForComPath(windowsPath, settingsFile);
  }
  // A name that is not COM<n> is used as the device path unchanged.
  return port;
}

}  // namespace trevalo::cli
