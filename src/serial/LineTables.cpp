#include "serial/LineTables.h"

namespace trevalo {
namespace {

std::uint32_t BaudFromToken(const std::string& token) {
  if (token == kCbr1200) return 1200;
  if (token == kCbr2400) return 2400;
  if (token == kCbr4800) return 4800;
  return 9600;  // "CBR_9600" and any unknown text
}

std::uint8_t ParityFromToken(const std::string& token) {
  if (token == kOddParity) return 1;
  if (token == kEvenParity) return 2;
  return 0;
}

std::uint8_t StopBitsFromToken(const std::string& token) { return token == kTwoStopBits ? 2 : 0; }

void ForceFourEightyEvenOne(DeviceSettingsRecord& settings) {
  settings.SerialBaudRate = kCbr4800;
  settings.SerialByteSize = 8;
  settings.SerialParity = kEvenParity;
  settings.SerialStopBits = kOneStopBit;
}

}  // namespace

LineConfig LineConfigFor(std::int32_t model, DeviceSettingsRecord& settings) {
  LineConfig config;
  switch (model) {
    case 0:
    case 3:
    case 5:
      config = {4800, 8, 2, 0};
      ForceFourEightyEvenOne(settings);
      break;
    case 4:
      config = {BaudFromToken(settings.SerialBaudRate), 8, 0, 0};
      settings.SerialByteSize = 8;
      settings.SerialParity = kNoParity;
      settings.SerialStopBits = kOneStopBit;
      break;
    default:  // 1, 2, and any other index: everything from the settings
      config.baudRate = BaudFromToken(settings.SerialBaudRate);
      config.byteSize = static_cast<std::uint8_t>(settings.SerialByteSize);
      config.parity = ParityFromToken(settings.SerialParity);
      config.stopBits = StopBitsFromToken(settings.SerialStopBits);
      break;
  }
  return config;
}

PortTimeouts TimeoutsFor(std::int32_t model, std::uint32_t baudRate) {
  if (model == 0) return {10, 4, 150, 4, 250};
  if (model == 3 || model == 5) return {4, 2, 100, 4, 250};
  if (model == 4 && (baudRate == 1200 || baudRate == 2400)) return {50, 10, 250, 10, 250};
  switch (baudRate) {
    case 1200:
      return {40, 16, 250, 16, 250};
    case 2400:
      return {20, 8, 200, 8, 250};
    case 4800:
      return {10, 4, 150, 4, 250};
    default:
      return {5, 2, 100, 2, 100};
  }
}

int TimerStateFor(std::int32_t model) {
  if (model == 0) return 0;
  if (model >= 1 && model < kModelCount) return 1;
  return -1;
}

}  // namespace trevalo
