#pragma once
// The real trevalo-read as a child process: its exit status, standard output and standard
// error, and how long it ran.
#include <string>
#include <vector>

namespace trevalo::test {

struct ReadRun {
  int exitCode = -1;  // -1: did not end by itself within the wait (it was killed)
  std::string out;
  std::string err;
  long long elapsedMs = 0;
};

// Runs trevalo-read with these arguments; kills it after waitMs.
ReadRun RunTrevaloRead(const std::vector<std::string>& args, int waitMs = 20000);

// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text);

}  // namespace trevalo::test
