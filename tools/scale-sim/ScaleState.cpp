/*
 * Supplies each model's starting state and the small helpers that classify models and name units,
 * modes and line framing. StatusLine gathers the whole state into the single line shown to the
 * operator.
 */
#include "ScaleState.h"

#include <sstream>
#include <string>

namespace scalesim {

ScaleState DefaultState(ScaleModel model) {
  ScaleState s;
  s.model = model;
  // The starting load is 1.234 and the price 12.34, expressed in Amount's fixed-point units.
  s.gross = 1234 * kAmountOne / 1000;
  s.price = 1234 * kAmountOne / 100;
  // The switch covers all six models, so line and mode always come from here rather than from the
  // struct defaults.
  switch (model) {
    case ScaleModel::Wildcat:
    case ScaleModel::Kingbird:
      // The program's own defaults for these models: 9600 7E2, request mode.
      s.line = {9600, 7, 'E', 2};
      s.mode = OutputMode::Request;
      break;
    case ScaleModel::TigerE:
      s.line = {9600, 8, 'N', 1};
      s.mode = OutputMode::Request;
      break;
    case ScaleModel::IcsNt:
    case ScaleModel::IcsAw:
      // The program reads these by polling, so they talk on their own.
      s.line = {4800, 8, 'E', 1};
      s.mode = OutputMode::Continuous;
      break;
    case ScaleModel::Tiger15:
      s.line = {4800, 8, 'E', 1};
      s.mode = OutputMode::Request;
      break;
  }
  // ICS AW weighs in whole grams: 1234 g with point code 2, which gives Decimals() 0.
  if (model == ScaleModel::IcsAw) {
    s.unit = Unit::Gram;
    s.gross = 1234 * kAmountOne;
    s.pointCode = 2;
  }
  return s;
}

bool ModelHasContinuousOutput(ScaleModel model) {
  // Every model but TigerE can send without being asked.
  return model != ScaleModel::TigerE;
}

bool IsDigitModel(ScaleModel model) {
  return model == ScaleModel::Tiger15 || model == ScaleModel::IcsNt || model == ScaleModel::IcsAw;
}

const char* UnitName(Unit unit) {
  switch (unit) {
    case Unit::Pound:
      return "lb";
    case Unit::Gram:
      return "g";
    default:
      return "kg";
  }
}

const char* ModeName(OutputMode mode) {
  switch (mode) {
    case OutputMode::Continuous:
      return "continuous";
    case OutputMode::Pauseless:
      return "pauseless";
    default:
      return "request";
  }
}

int BitsPerCharacter(const LineSettings& line) {
  // 9600 7E2 gives 1+7+1+2 = 11 bits a character; 8N1 gives 10.
  return 1 + line.dataBits + (line.parity == 'N' ? 0 : 1) + line.stopBits;
}

std::string StatusLine(const ScaleState& s) {
  std::ostringstream out;
  // Each bool indexes this array, with false giving "off" and true giving "on".
  const char* onOff[] = {"off", "on"};
  out << "model=" << ModelNumber(s.model) << " power=" << onOff[s.powered]
      << " mode=" << ModeName(s.mode) << " gross=" << FormatAmount(s.gross, 3)
      << " tare=" << FormatAmount(s.tare, 3) << " net=" << FormatAmount(s.Net(), 3)
      << " price=" << FormatAmount(s.price, 2) << " unit=" << UnitName(s.unit)
      << " point=" << s.pointCode << " unstable=" << onOff[s.unstable]
      << " overload=" << onOff[s.overload] << " not-zeroed=" << onOff[s.notZeroed]
      << " checksum=" << onOff[s.checksum] << " bits=" << s.line.dataBits << " rate=" << s.rate
      << " delay=" << s.replyDelayMs << " paced=" << onOff[s.Paced()]
      << " pause=" << (s.pauseMs < 0 ? std::string("off") : std::to_string(s.pauseMs))
      << " delivery=" << DeliveryName(s.delivery) << " jitter=" << s.jitterMs;
  return out.str();
}

}  // namespace scalesim
