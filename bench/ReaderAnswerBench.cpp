// Model 0's information request by trevalo-read's session against the same exchange made by a
// minimal program, each opening the port, asking, taking the 18-byte answer and closing, on a
// pseudo-terminal where scale-sim sends its answer at the line's pace. The reader must be done
// within 1.3 times the line's own time for request and answer (21 characters of 11 bits);
// before, it waited out the window's fixed 425 ms. At 9600 the simulator paces faster than the
// settings the reader has for model 0 (4800), which it must not wait for either.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>

#include "CommandLine.h"
#include "ReadSession.h"
#include "core/AppPaths.h"
#include "e2e/Simulator.h"
#include "support/Measure.h"
#include "support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 20;

// The least a program can do: open raw, ask, read 18 bytes, close.
bool MinimalExchange(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  termios raw{};
  ::tcgetattr(fd, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(fd, TCSANOW, &raw);
  ::tcflush(fd, TCIFLUSH);
  const char request[3] = {0, 0, 3};
  bool ok = ::write(fd, request, 3) == 3;
  std::size_t got = 0;
  const auto end = Clock::now() + std::chrono::seconds(2);
  while (ok && got < 18 && Clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buffer[64];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return ok && got == 18;
}

bool ReaderRead(const std::string& path) {
  const trevalo::cli::ParseResult parsed =
      trevalo::cli::ParseCommandLine({"--model", "0", "--port", path, "--format", "csv"});
  std::ostringstream out, err;
  const int code = trevalo::cli::RunSession(parsed.options, out, err);
  if (code != 0) std::fprintf(stderr, "trevalo-read: %d %s", code, err.str().c_str());
  return code == 0;
}

}  // namespace

int main() {
  using namespace trevalo;
  // No settings file of the program's own: the reader takes model 0's fixed line.
  test::TempDir folder;
  SetExecutableDirectory(folder.Path());
  for (const int baud : {4800, 9600}) {
    test::Simulator sim({"--model", "0", "--paced", "--baud", std::to_string(baud), "--weight",
                         "0.125", "--price", "12.34"});
    if (sim.Path().empty()) return 1;
    const double lineMs = 21.0 * 11 * 1000 / baud;
    std::printf("model 0 at %d baud: request and answer take %.1f ms on the line; limit %.1f ms\n",
                baud, lineMs, 1.3 * lineMs);
    bool ok = true;
    const auto minimal =
        bench::WallTimes(3, kRuns, [&] { ok = MinimalExchange(sim.Path()) && ok; });
    const auto reader = bench::WallTimes(3, kRuns, [&] { ok = ReaderRead(sim.Path()) && ok; });
    if (!ok) std::printf("  (some exchanges failed)\n");
    bench::Report("  minimal exchange, per read", minimal, "ms");
    bench::Report("  trevalo-read session, per read", reader, "ms");
  }
  return 0;
}
