#pragma once
// One run of trevalo-read: sets up the model, opens the port through the link, runs the action
// with the core's own protocol steps, prints the readings and says how it ended.
#include <ostream>

#include "CommandLine.h"

namespace trevalo::cli {

enum ExitCode : int {
  kExitOk = 0,
  kExitOutput = 1,  // the readings cannot be written (a closed pipe ends with kExitOk)
  kExitUsage = 2,
  kExitPort = 3,
  kExitNoAnswer = 4,
  kExitLineFailure = 5,
};

// Readings go to out, one line each; messages to err, one line each, "trevalo-read: ..."
// (usage errors add the usage line).
int RunSession(const ReadOptions& options, std::ostream& out, std::ostream& err);

}  // namespace trevalo::cli
