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

std::uint8_t StopBitsFromToken(const std::string& token) {
  return token == kTwoStopBits ? 2 : 0;
}

void ForceFourEightyEvenOne(DeviceSettingsRecord& settings) {
  settings.SerialBaudRate = kCbr4800;
  settings.SerialByteSize = 8;
  settings.SerialParity = kEvenParity;
  settings.SerialStopBits = kOneStopBit;
}

}  // namespace

void ApplyLineRule(std::int32_t model, DeviceSettingsRecord& settings) {
  const ModelTraits* traits = TraitsAt(model);
  switch (traits ? traits->line : LineRule::FromSettings) {
    case LineRule::Fixed4800Even:
      ForceFourEightyEvenOne(settings);
      break;
    case LineRule::BaudOnly:
      settings.SerialByteSize = 8;
      settings.SerialParity = kNoParity;
      settings.SerialStopBits = kOneStopBit;
      break;
    case LineRule::FromSettings:
      break;
  }
}

LineConfig LineConfigOf(const DeviceSettingsRecord& settings) {
  LineConfig config;
  config.baudRate = BaudFromToken(settings.SerialBaudRate);
  config.byteSize = static_cast<std::uint8_t>(settings.SerialByteSize);
  config.parity = ParityFromToken(settings.SerialParity);
  config.stopBits = StopBitsFromToken(settings.SerialStopBits);
  return config;
}

PortTimeouts TimeoutsFor(std::int32_t model, std::uint32_t baudRate) {
  const ModelTraits* traits = TraitsAt(model);
  const TimeoutRule rule = traits ? traits->timeouts : TimeoutRule::ByBaudRate;
  if (rule == TimeoutRule::ShortRecords) return {4, 2, 100, 4, 250};
  if (rule == TimeoutRule::LongerOnSlowLines && (baudRate == 1200 || baudRate == 2400)) {
    return {50, 10, 250, 10, 250};
  }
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

std::optional<bool> TimerStateFor(std::int32_t model) {
  const ModelTraits* traits = TraitsAt(model);
  if (traits == nullptr) return std::nullopt;
  return traits->polling != Polling::None;
}

}  // namespace trevalo
