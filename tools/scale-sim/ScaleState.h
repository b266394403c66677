#pragma once
// Everything the simulated scale knows: what lies on it, what the operator set, and how its
// line and output are configured. Changed by options at start and by stdin commands later.
#include <string>

#include "Amount.h"

namespace scalesim {

enum class Unit { Kilogram, Pound, Gram };
// Request: speaks only when asked. Continuous: one record every 1/rate s.
// Pauseless: records back to back, as fast as the line carries them.
enum class OutputMode { Request, Continuous, Pauseless };

struct LineSettings {
  int baud = 9600;
  int dataBits = 8;   // 7 masks bit 7 of everything sent
  char parity = 'N';  // 'N', 'E', 'O'
  int stopBits = 1;
};

struct ScaleState {
  int model = 0;  // 0..5, the program's model index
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
  bool checksum = true;  // model 1: an 18th check character after each status record
  int rate = 10;         // continuous records per second
  int replyDelayMs = 0;  // between a command and its answer
  LineSettings line;

  Amount Net() const { return gross - tare; }
  // Digits after the point that pointCode gives (0 for codes 0 to 2).
  int Decimals() const { return pointCode > 2 ? pointCode - 2 : 0; }
};

// The starting state of each model: its usual line, output mode and a small load on it.
ScaleState DefaultState(int model);

bool ModelHasContinuousOutput(int model);
const char* UnitName(Unit unit);
const char* ModeName(OutputMode mode);
// Bits per character on the line: start, data, parity, stop.
int BitsPerCharacter(const LineSettings& line);

// One line: "model=1 power=on mode=request gross=17.340 ...".
std::string StatusLine(const ScaleState& state);

}  // namespace scalesim
