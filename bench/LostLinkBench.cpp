// A lost scale, in the real program (offscreen): the processor time the program takes while
// the device is away (the reconnect's retries once a second, the idle polling ticks), and how
// long after the device comes back the program is using it again. The port leads to a link,
// re-pointed to a fresh pseudo-terminal each time, as a re-plugged adapter's
// /dev/serial/by-id/ name is; ICS NT asks for the stored price as soon as it has the port, so
// the first request byte on the new terminal marks the reconnect.
#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/Measure.h"
#include "support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

// The scale's end: the master side of a raw pseudo-terminal.
struct Terminal {
  int master = -1;
  std::string path;
  Terminal() {
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
    // Not handed to the program: a master it held itself would never hang up.
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    ::close(slave);
    path = name;
  }
  ~Terminal() { HangUp(); }
  void HangUp() {
    if (master >= 0) ::close(master);
    master = -1;
  }
  // Whether a byte from the program arrives within wait.
  bool Receives(std::chrono::milliseconds wait) {
    const auto end = Clock::now() + wait;
    while (Clock::now() < end) {
      char byte;
      const ssize_t k = ::read(master, &byte, 1);
      if (k == 1) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
};

// utime + stime of a process, in milliseconds.
double CpuMsOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return 1000.0 * static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

void Repoint(const std::string& link, const std::string& device) {
  std::filesystem::remove(link);
  if (!device.empty()) std::filesystem::create_symlink(device, link);
}

}  // namespace

int main(int argc, char* argv[]) {
  const int lostSeconds = argc > 1 ? std::atoi(argv[1]) : 60;
  const int cycles = argc > 2 ? std::atoi(argv[2]) : 20;
  trevalo::test::TempDir dir;
  const std::string program = dir.File("trevalo");
  std::filesystem::copy_file(TREVALO_PROGRAM, program);
  const std::string link = dir.File("scale");
  {
    std::ofstream ini(dir.File("Trevalo.ini"), std::ios::binary);
    ini << "[Device]\r\nModelIndex=3\r\n[Ports]\r\nCOM1=" << link << "\r\n";
  }

  auto scale = std::make_unique<Terminal>();
  Repoint(link, scale->path);
  ::fcntl(scale->master, F_SETFL, O_NONBLOCK);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  pid_t child = 0;
  char* const arguments[] = {const_cast<char*>(program.c_str()), nullptr};
  if (::posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments, environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", program.c_str());
    return 1;
  }
  if (!scale->Receives(std::chrono::seconds(30))) {
    std::fprintf(stderr, "the program did not take the port\n");
    ::kill(child, SIGKILL);
    return 1;
  }

  // The device goes away and stays away.
  scale->HangUp();
  Repoint(link, "");
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const double before = CpuMsOf(child);
  const auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(lostSeconds));
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpuMs = CpuMsOf(child) - before;
  std::printf("processor time while lost: %.1f ms in %.0f s (%.3f %% of one core)\n", cpuMs,
              seconds, 100.0 * cpuMs / (seconds * 1000.0));

  // The device comes back, each time as a new terminal behind the same name; it is dropped
  // again once the program has it.
  std::vector<double> latencies;
  for (int i = 0; i < cycles; ++i) {
    scale = std::make_unique<Terminal>();
    ::fcntl(scale->master, F_SETFL, O_NONBLOCK);
    const auto back = Clock::now();
    Repoint(link, scale->path);
    if (!scale->Receives(std::chrono::seconds(10))) {
      std::fprintf(stderr, "cycle %d: not taken up within 10 s\n", i);
      continue;
    }
    latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - back).count());
    scale->HangUp();
    Repoint(link, "");
    // Lost again at the next tick; then a while away, so the next return falls anywhere in
    // the retry's second.
    std::this_thread::sleep_for(std::chrono::milliseconds(700 + 137 * (i % 7)));
  }
  trevalo::bench::Report("device back to in use again", latencies, "ms");

  ::kill(child, SIGTERM);
  int status = 0;
  ::waitpid(child, &status, 0);
  std::printf("program ended with status %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  return 0;
}
