#pragma once
// The command line: the model, the starting state and where to talk.
#include <cstdint>
#include <string>
#include <vector>

#include "ScaleState.h"

namespace scalesim {

struct Options {
  ScaleState state;
  std::string device;  // empty: a new pseudo-terminal
  bool verbose = false;
  bool help = false;
  std::uint32_t seed = 1;
};

// Fills options from the arguments (without the program name). Returns an empty text when
// they are good, else what is wrong with them.
std::string ParseOptions(const std::vector<std::string>& args, Options& options);

// What `scale-sim --help` prints: every option and every stdin command.
std::string HelpText();

}  // namespace scalesim
