#pragma once
// A child program with its standard input and output on pipes (one command line in, one
// answer line out); ended when the object goes. POSIX only.
#include <sys/types.h>

#include <string>
#include <vector>

namespace trevalo::test {

class ChildProgram {
 public:
  struct Options {
    // The folder it starts in; "" for the current one.
    std::string dir;
    // Where its standard error is appended; "" leaves it on the test's own.
    std::string errorFile = "/dev/null";
    // In a process group of its own, so that Stop() also ends what it started.
    bool ownGroup = true;
  };

  ChildProgram(const std::vector<std::string>& argv, const Options& options);
  ~ChildProgram();
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  // Writes the line and reads the one that answers it; "" when none comes within timeoutMs.
  std::string Ask(const std::string& line, int timeoutMs = 15000);
  // The next line of its output; "" when none comes within timeoutMs.
  std::string ReadLine(int timeoutMs);
  // Waits for the program to end by itself; its exit status, or -1 when it did not end in time.
  int WaitForExit(int timeoutMs);
  // Ends it: SIGTERM, then SIGKILL when it does not go.
  void Stop();

 private:
  void Signal(int signal) const;

  pid_t pid_ = -1;
  int stdin_ = -1;
  int stdout_ = -1;
  bool ownGroup_ = true;
  std::string pending_;
};

}  // namespace trevalo::test
