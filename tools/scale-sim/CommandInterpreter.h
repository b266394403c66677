#pragma once
// The stdin commands with which a person or a script changes the scale while it runs.
#include <cstdint>
#include <string>

#include "Scale.h"

namespace scalesim {

struct CommandResult {
  std::string text;  // "ok: ..." or "error: ..." (the help text for "help"); empty for blanks
  bool quit = false;
};

// Runs one line of input at nowMs (the clock Scale::Advance is given).
CommandResult ExecuteCommand(Scale& scale, const std::string& line, std::int64_t nowMs);

// The commands part of --help, also the answer to "help".
std::string CommandHelp();

}  // namespace scalesim
