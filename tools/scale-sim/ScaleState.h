#pragma once
// Everything the simulated scale knows: what lies on it, what the operator set, and how its
// line and output are configured. Changed by options at start and by stdin commands later.
#include <string>

#include "Amount.h"
#include "Delivery.h"

namespace scalesim {

enum class Unit { Kilogram, Pound, Gram };
// Request: speaks only when asked. Continuous: one record every 1/rate s.
// Pauseless: records back to back, as fast as the line carries them.
enum class OutputMode { Request, Continuous, Pauseless };

// The six scales, numbered as in the program's model list: --model N and "model=N" of the
// status line use that number.
enum class ScaleModel { Tiger15 = 0, Wildcat = 1, Kingbird = 2, IcsNt = 3, TigerE = 4, IcsAw = 5 };
inline constexpr int kScaleModelCount = 6;
inline int ModelNumber(ScaleModel model) {
  return static_cast<int>(model);
}

struct LineSettings {
  int baud = 9600;
  int dataBits = 8;   // 7 masks bit 7 of everything sent
  char parity = 'N';  // 'N', 'E', 'O'
  int stopBits = 1;
};

struct ScaleState {
  ScaleModel model = ScaleModel::Tiger15;
  Amount gross = 0;
  Amount tare = 0;
  Amount price = 0;  // unit price; sent with two decimals
  Unit unit = Unit::Kilogram;
  int pointCode = 5;  // decimal point of the status records and reports (3..7: c-2 decimals)
  bool unstable = false;
  bool overload = false;
  bool notZeroed = false;  // not zeroed at power-on
  bool powered = true;
  OutputMode mode = OutputMode::Request;
  bool checksum = true;  // Wildcat: an 18th check character after each status record
  int rate = 10;         // continuous records per second
  int replyDelayMs = 0;  // between a command and its answer
  // How the bytes reach the program: chunk writes each record or answer at once; the others
  // let bytes leave one at a time at the line's pace and hand them over as the hardware does.
  DeliverySpec delivery;
  // Each hand-over is late by a random 0 to jitterMs milliseconds (a loaded machine).
  int jitterMs = 0;
  // Continuous output: the silence between one record's last byte on the line and the next
  // record; below 0 the records follow the rate instead.
  int pauseMs = -1;
  LineSettings line;

  Amount Net() const { return gross - tare; }
  bool Paced() const { return delivery.kind != DeliveryKind::Chunk; }
  // Digits after the point that pointCode gives (0 for codes 0 to 2).
  int Decimals() const { return pointCode > 2 ? pointCode - 2 : 0; }
};

// The starting state of each model: its usual line, output mode and a small load on it.
ScaleState DefaultState(ScaleModel model);

bool ModelHasContinuousOutput(ScaleModel model);
// Tiger 15, ICS NT and ICS AW: the three-byte commands and 18-digit records.
bool IsDigitModel(ScaleModel model);
const char* UnitName(Unit unit);
const char* ModeName(OutputMode mode);
// Bits per character on the line: start, data, parity, stop.
int BitsPerCharacter(const LineSettings& line);

// One line: "model=1 power=on mode=request gross=17.340 ...".
std::string StatusLine(const ScaleState& state);

}  // namespace scalesim
