// The real scale-sim on its own pseudo-terminal, spoken to as the program speaks to it: raw
// termios on the device path it prints, bytes in and out, commands on its standard input.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// One scale-sim process with pipes on its standard input and output.
class Simulator {
 public:
  explicit Simulator(std::vector<std::string> args) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], STDIN_FILENO);
      ::dup2(out[1], STDOUT_FILENO);
      std::vector<char*> argv{const_cast<char*>(SCALE_SIM_EXE)};
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(SCALE_SIM_EXE, argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
  }
  ~Simulator() {
    if (stdin_ >= 0) ::close(stdin_);
    if (stdout_ >= 0) ::close(stdout_);
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // One line of its output, without the newline; "" when none comes in time.
  std::string ReadLine(int timeoutMs = 2000) {
    const auto start = Clock::now();
    for (;;) {
      if (const auto end = buffer_.find('\n'); end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
      }
      const int left = timeoutMs - static_cast<int>(MsSince(start));
      pollfd p{stdout_, POLLIN, 0};
      if (left <= 0 || ::poll(&p, 1, left) <= 0) return "";
      char chunk[256];
      const ssize_t n = ::read(stdout_, chunk, sizeof chunk);
      if (n <= 0) return "";
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }
  std::string Command(const std::string& line) {
    const std::string text = line + "\n";
    EXPECT_EQ(::write(stdin_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    return ReadLine();
  }
  void CloseStdin() {
    ::close(stdin_);
    stdin_ = -1;
  }
  // Exit status once it ends, or -1 when it is still running after timeoutMs.
  int WaitExit(int timeoutMs) {
    const auto start = Clock::now();
    while (MsSince(start) < timeoutMs) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      ::usleep(5000);
    }
    return -1;
  }
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1, stdout_ = -1;
  std::string buffer_;
};

// The device as the program opens it: raw, 8 bits, nonblocking reads driven by poll.
class Port {
 public:
  explicit Port(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return;
    termios t{};
    ::tcgetattr(fd_, &t);
    ::cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    ::tcsetattr(fd_, TCSANOW, &t);
    ::tcflush(fd_, TCIOFLUSH);
  }
  ~Port() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  void Write(const std::string& bytes) {
    ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void Purge() { ::tcflush(fd_, TCIFLUSH); }
  // Reads until `count` bytes have come or timeoutMs has passed.
  std::string Read(std::size_t count, int timeoutMs) {
    std::string got;
    const auto start = Clock::now();
    while (got.size() < count) {
      const int left = timeoutMs - static_cast<int>(MsSince(start));
      pollfd p{fd_, POLLIN, 0};
      if (left <= 0 || ::poll(&p, 1, left) <= 0) break;
      char chunk[512];
      const ssize_t n = ::read(fd_, chunk, std::min(sizeof chunk, count - got.size()));
      if (n > 0) got.append(chunk, static_cast<std::size_t>(n));
    }
    return got;
  }

 private:
  int fd_ = -1;
};

const std::string kRequest("\0\0\x03", 3);

TEST(ScaleSimBinary, AnswersDataRequestsAndTakesThePriceItIsSent) {
  Simulator sim({"--model", "0", "--weight", "0.125"});
  const std::string path = sim.ReadLine();
  ASSERT_EQ(path.rfind("/dev/", 0), 0u) << path;
  Port port(path);
  ASSERT_TRUE(port.IsOpen());

  port.Write(kRequest);
  EXPECT_EQ(port.Read(18, 2000),
            "521000"
            "432100"
            "451000");

  port.Write(
      std::string("\0\0\x02"
                  "052100",
                  9));
  port.Write(kRequest);
  EXPECT_EQ(port.Read(18, 2000),
            "521000"
            "052100"
            "651000");               // 0.125 x 12.50 = 1.5625
  EXPECT_EQ(port.Read(1, 100), "");  // and nothing more
}

TEST(ScaleSimBinary, StdinCommandsChangeTheNextAnswer) {
  Simulator sim({"--model", "3", "--mode", "request"});
  Port port(sim.ReadLine());
  ASSERT_TRUE(port.IsOpen());
  EXPECT_EQ(sim.Command("weight 2.5"), "ok: weight 2.500");
  EXPECT_EQ(sim.Command("price 2"), "ok: price 2.00");
  port.Write(kRequest);
  EXPECT_EQ(port.Read(18, 2000),
            "005200"
            "002000"
            "005000");
  EXPECT_EQ(sim.Command("nonsense"), "error: unknown command 'nonsense' (try help)");
}

TEST(ScaleSimBinary, PacedAnswerTakesItsTimeOnTheLine) {
  Simulator sim({"--model", "3", "--mode", "request", "--paced", "--weight", "0.125"});
  Port port(sim.ReadLine());
  ASSERT_TRUE(port.IsOpen());
  const auto start = Clock::now();
  port.Write(kRequest);
  EXPECT_EQ(port.Read(18, 3000), "521000432100451000");
  // At 4800 baud with 11-bit characters the last of 18 bytes leaves 17 x 2.29 ms after the
  // first, which leaves no sooner than the request came.
  EXPECT_GE(MsSince(start), 38);
  EXPECT_EQ(sim.Command("paced off"), "ok: paced off");
  const auto unpaced = Clock::now();
  port.Write(kRequest);
  EXPECT_EQ(port.Read(18, 3000), "521000432100451000");
  EXPECT_LT(MsSince(unpaced), 2000);
}

TEST(ScaleSimBinary, WildcatPrintsItsReportOnP) {
  Simulator sim({"--model", "1", "--weight", "17.34", "--tare", "5", "--point", "4"});
  Port port(sim.ReadLine());
  ASSERT_TRUE(port.IsOpen());
  port.Write("P");
  const std::string expected =
      "GROSS       17.34 kg\r\n"
      "TARE         5.00 kg\r\n"
      "NET         12.34 kg\r\n";
  EXPECT_EQ(port.Read(expected.size(), 2000), expected);
}

TEST(ScaleSimBinary, ContinuousRecordsArriveAtTheConfiguredRate) {
  Simulator sim({"--model", "1", "--mode", "continuous", "--rate", "20", "--data-bits", "8",
                 "--weight", "17.34", "--tare", "5", "--point", "4"});
  Port port(sim.ReadLine());
  ASSERT_TRUE(port.IsOpen());
  port.Read(18, 1000);  // the first record, sent when the simulator starts
  port.Purge();
  const auto start = Clock::now();
  // Ten whole records after the first start byte; the purge may have cut one.
  const std::string stream = port.Read(18 * 10 + 17, 3000);
  const auto elapsed = MsSince(start);
  ASSERT_EQ(stream.size(), 18u * 10 + 17);
  const std::size_t first = stream.find('\x02');
  ASSERT_LE(first, 17u);
  // Ten records at 20 a second: at least 9 periods of 50 ms.
  EXPECT_GE(elapsed, 9 * 50 - 5);
  EXPECT_LT(elapsed, 2500);
  const std::string record =
      "\x02\x34\x31\x20"
      "001234"
      "000500"
      "\r\x1D";
  for (std::size_t at = first; at + 18 <= first + 180; at += 18) {
    EXPECT_EQ(stream.substr(at, 18), record) << at;
  }
}

TEST(ScaleSimBinary, SwitchedOffItAnswersNothingUntilSwitchedOn) {
  Simulator sim({"--model", "0", "--off"});
  Port port(sim.ReadLine());
  ASSERT_TRUE(port.IsOpen());
  port.Write(kRequest);
  EXPECT_EQ(port.Read(1, 400), "");
  EXPECT_EQ(sim.Command("power on"), "ok: power on");
  port.Write(kRequest);
  EXPECT_EQ(port.Read(18, 2000).size(), 18u);
}

TEST(ScaleSimBinary, SurvivesTheProgramClosingAndReopeningThePort) {
  Simulator sim({"--model", "4"});
  const std::string path = sim.ReadLine();
  for (int round = 0; round < 3; ++round) {
    // The program takes the port exclusively; on a pseudo-terminal that mark would outlive its
    // close and keep a user without root from opening it again, so the simulator lifts it in
    // its own loop (root opens it anyway): reopened until it has, within a generous bound.
    int exclusive = -1;
    std::unique_ptr<Port> opened;
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);;) {
      opened = std::make_unique<Port>(path);
      ASSERT_TRUE(opened->IsOpen()) << round;
      ASSERT_EQ(::ioctl(opened->Fd(), TIOCGEXCL, &exclusive), 0);
      if (exclusive == 0 || std::chrono::steady_clock::now() > end) break;
      opened.reset();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Port& port = *opened;
    EXPECT_EQ(exclusive, 0) << round;
    ASSERT_EQ(::ioctl(port.Fd(), TIOCEXCL), 0);
    port.Write("P");
    const std::string report = port.Read(1000, 300);
    ASSERT_FALSE(report.empty()) << round;
    EXPECT_EQ(report[0], '\x02');
  }
}

TEST(ScaleSimBinary, WhatNobodyReadWhileThePortWasClosedIsLost) {
  Simulator sim({"--model", "0", "--weight", "0.5"});
  const std::string path = sim.ReadLine();
  // Far more than the pseudo-terminal holds, with the port closed.
  for (int i = 0; i < 150; ++i)
    ASSERT_EQ(sim.Command("garbage 1000"), "ok: garbage 1000 bytes sent");
  Port port(path);  // flushes what the terminal held, as the program's open does
  ASSERT_TRUE(port.IsOpen());
  port.Write(kRequest);
  EXPECT_EQ(port.Read(18, 2000),
            "005000"
            "432100"
            "716000");
}

TEST(ScaleSimBinary, KeepsServingAfterInputEndsAndStopsOnSigterm) {
  Simulator sim({"--model", "0"});
  Port port(sim.ReadLine());
  sim.CloseStdin();
  EXPECT_EQ(sim.WaitExit(200), -1);
  port.Write(kRequest);
  EXPECT_EQ(port.Read(18, 2000).size(), 18u);
  ::kill(sim.Pid(), SIGTERM);
  EXPECT_EQ(sim.WaitExit(2000), 0);
}

TEST(ScaleSimBinary, QuitCommandEndsIt) {
  Simulator sim({"--model", "2"});
  ASSERT_FALSE(sim.ReadLine().empty());
  EXPECT_EQ(sim.Command("quit"), "ok: quit");
  EXPECT_EQ(sim.WaitExit(2000), 0);
}

TEST(ScaleSimBinary, HelpAndBadOptions) {
  Simulator help({"--help"});
  EXPECT_EQ(help.ReadLine(), "Usage: scale-sim [options]");
  EXPECT_EQ(help.WaitExit(2000), 0);
  Simulator bad({"--model", "9"});
  EXPECT_EQ(bad.WaitExit(2000), 2);
}

}  // namespace
