// The Win32 window (trevalo.exe) under Wine: from the start of the process to its window shown
// (the probe sees it shown), the processor time of the program's process while idle (a
// request-mode scale, nothing asked) and while it polls a scale that sends ten records a second,
// and the executable's size. Run by scripts/bench-windows, which sets Wine up.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/ChildProgram.h"
#include "support/Measure.h"
#include "support/TempDir.h"

namespace {

using trevalo::test::ChildProgram;
using Clock = std::chrono::steady_clock;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// User and system time of a process (all its threads), in milliseconds.
double CpuMs(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  const auto close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoll(field);
    if (i == 15) stime = std::stoll(field);
  }
  return static_cast<double>(utime + stime) * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The Wine server of this prefix (every serial call of the program goes through it), or 0.
pid_t WineServerPid() {
  const std::string wanted = "WINEPREFIX=" + Env("WINEPREFIX");
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream comm(entry.path() / "comm");
    std::string command;
    std::getline(comm, command);
    if (command.rfind("wineserver", 0) != 0) continue;
    std::ifstream environ(entry.path() / "environ");
    for (std::string variable; std::getline(environ, variable, '\0');) {
      if (variable == wanted) return static_cast<pid_t>(std::stol(name));
    }
  }
  return 0;
}

struct Run {
  trevalo::test::TempDir dir;
  std::unique_ptr<ChildProgram> sim;
  std::unique_ptr<ChildProgram> program;
};

// The simulator on COM5 and the program on it, model `model`; the time to its window shown.
double Start(Run& run, ChildProgram& probe, const std::string& bin, int model,
             const std::vector<std::string>& simOptions) {
  std::vector<std::string> argv{SCALE_SIM_PATH};
  argv.insert(argv.end(), simOptions.begin(), simOptions.end());
  run.sim = std::make_unique<ChildProgram>(argv, ChildProgram::Options{});
  const std::string device = run.sim->ReadLine(10000);
  const std::string link = Env("WINEPREFIX") + "/dosdevices/com5";
  std::filesystem::remove(link);
  std::filesystem::create_symlink(device, link);
  std::filesystem::copy_file(bin + "/trevalo.exe", run.dir.File("trevalo.exe"));
  const std::string m = std::to_string(model);
  trevalo::test::WriteFileBytes(
      run.dir.File("Trevalo.ini"),
      "[Device]\r\nModelIndex=" + m + "\r\n[Device" + m + "]\r\nSerialNum=5\r\n");
  const auto start = Clock::now();
  run.program = std::make_unique<ChildProgram>(std::vector<std::string>{"wine", "trevalo.exe"},
                                               ChildProgram::Options{.dir = run.dir.Path()});
  const std::string answer = probe.Ask("main 60000", 70000);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (answer.rfind("ok ", 0) != 0) {
    std::fprintf(stderr, "the window did not show: %s\n", answer.c_str());
    std::exit(1);
  }
  return ms;
}

void Stop(Run& run, ChildProgram& probe) {
  probe.Ask("close");
  run.program->WaitForExit(20000);
  run.program.reset();
  run.sim.reset();
}

}  // namespace

int main() {
  const std::string bin = Env("TREVALO_WINDOWS_BIN");
  if (bin.empty() || Env("WINEPREFIX").empty()) {
    std::fprintf(stderr, "run through scripts/bench-windows\n");
    return 1;
  }
  ChildProgram probe({"wine", bin + "/trevalo-probe.exe"}, ChildProgram::Options{});
  probe.Ask("nobox");

  std::vector<double> startMs;
  for (int i = 0; i < 6; ++i) {
    Run run;
    startMs.push_back(Start(run, probe, bin, 0, {"--model", "0"}));
    Stop(run, probe);
  }
  // The first start also loads Wine's libraries from disk.
  std::printf("first start to a shown window: %.4g ms\n", startMs.front());
  startMs.erase(startMs.begin());
  trevalo::bench::Report("start to a shown window (process start included)", startMs, "ms");

  // Processor time over 10 s windows, three of each.
  const pid_t server = WineServerPid();
  auto cpuShare = [&](int model, const std::vector<std::string>& options) {
    std::vector<double> shares;
    std::vector<double> serverShares;
    Run run;
    Start(run, probe, bin, model, options);
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the start-up's own work done
    for (int i = 0; i < 3; ++i) {
      const double before = CpuMs(run.program->Pid());
      const double serverBefore = server ? CpuMs(server) : 0;
      const auto start = Clock::now();
      std::this_thread::sleep_for(std::chrono::seconds(10));
      const double wall = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      shares.push_back(100.0 * (CpuMs(run.program->Pid()) - before) / wall);
      if (server) serverShares.push_back(100.0 * (CpuMs(server) - serverBefore) / wall);
    }
    Stop(run, probe);
    return std::make_pair(shares, serverShares);
  };
  const auto idle = cpuShare(0, {"--model", "0"});
  trevalo::bench::Report("processor time idle (model 0, nothing asked), the program", idle.first,
                         "% of one core");
  if (server) {
    trevalo::bench::Report("  the Wine server meanwhile", idle.second, "% of one core");
  }
  const auto polling = cpuShare(3, {"--model", "3", "--rate", "10"});
  trevalo::bench::Report("processor time polling (model 3, 10 records/s), the program",
                         polling.first, "% of one core");
  if (server) {
    trevalo::bench::Report("  the Wine server meanwhile", polling.second, "% of one core");
  }

  for (const char* name : {"trevalo.exe", "trevalo.stripped.exe"}) {
    struct stat info {};
    if (::stat((bin + "/" + name).c_str(), &info) == 0) {
      std::printf("%s: %lld bytes\n", name, static_cast<long long>(info.st_size));
    }
  }
  return 0;
}
