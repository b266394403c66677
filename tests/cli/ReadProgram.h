#pragma once
// The real trevalo-read as a child process: its exit status, standard output and standard
// error, and how long it ran.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace trevalo::test {

struct ReadRun {
  int exitCode = -1;  // -1: did not end by itself within the wait (it was killed)
  std::string out;
  std::string err;
  long long elapsedMs = 0;
};

// Runs trevalo-read with these arguments; kills it after waitMs. whileRunning, when given, is
// called with what the program has written so far each time it writes and at least every
// 50 ms, so that a test can act on the program's progress instead of guessing it from a time.
ReadRun RunTrevaloRead(const std::vector<std::string>& args, int waitMs = 20000,
                       const std::function<void(const ReadRun& sofar)>& whileRunning = {});

// The copy of trevalo-read the tests run, alone in a folder, so that a Trevalo.ini beside the
// build's programs never reaches the tests; a test may write one beside it (and removes it).
const std::string& ReaderPath();
std::string ReaderFolder();

// trevalo-read running, its standard output a pipe the test reads and may close, its
// standard error kept.
class ReaderProcess {
 public:
  // ignoreHangUp: started as nohup starts a program.
  explicit ReaderProcess(const std::vector<std::string>& args, bool ignoreHangUp = false);
  ~ReaderProcess();
  ReaderProcess(const ReaderProcess&) = delete;
  ReaderProcess& operator=(const ReaderProcess&) = delete;

  pid_t Pid() const { return pid_; }
  // The next line of standard output, without its LF; "" when none came within the wait.
  std::string ReadLine(int waitMs = 20000);
  // The reader of the pipe goes away (head -3 has its lines).
  void CloseOutput();
  // How it ended: the exit status, or -signal when a signal ended it; 1000 when it still ran
  // after waitMs (it is killed then).
  int Wait(int waitMs = 20000);
  // Standard error, once it has ended.
  std::string Err() const;

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffered_;
  std::string errFile_;
};

// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text);

}  // namespace trevalo::test
