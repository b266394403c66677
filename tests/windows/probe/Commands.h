#pragma once
// The probe's commands: each takes the words after its name and gives back the answer's text,
// or throws ProbeError with the reason.
#include <stdexcept>
#include <string>

namespace trevalo::probe {

struct ProbeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Runs one command line, e.g. "text 1010"; the answer without "ok ".
std::string RunCommand(const std::string& line);

// The help text: the commands and what they answer.
const char* CommandHelp();

}  // namespace trevalo::probe
