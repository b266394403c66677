#pragma once
// The real scale-sim as a child process: its pseudo-terminal path, and its standard input for
// the operator's commands, each answered with one "ok: ..." or "error: ..." line.
#include <string>
#include <vector>

#include "support/ChildProgram.h"

namespace trevalo::test {

class Simulator {
 public:
  // Starts scale-sim with these options and waits for the device path it prints.
  explicit Simulator(const std::vector<std::string>& options);
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // The pseudo-terminal the program opens; empty when the simulator did not start.
  const std::string& Path() const { return path_; }

  // Sends one command line and returns the simulator's answer ("" when none comes in time).
  std::string Command(const std::string& line);
  // A command that must succeed: a failed test otherwise.
  void Do(const std::string& line);
  // The state as the "status" command prints it.
  std::string Status();

 private:
  ChildProgram child_;
  std::string path_;
};

}  // namespace trevalo::test
