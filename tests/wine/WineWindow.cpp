#include "wine/WineWindow.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace trevalo::test {
namespace {

using Clock = std::chrono::steady_clock;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

void WineWindow::SetUp() {
  prefix_ = Env("WINEPREFIX");
  binDir_ = Env("TREVALO_WINDOWS_BIN");
  ASSERT_FALSE(prefix_.empty() || binDir_.empty() || Env("DISPLAY").empty())
      << "run through scripts/test-windows: it sets up Wine, the display and "
         "TREVALO_WINDOWS_BIN";
  ASSERT_TRUE(std::filesystem::exists(binDir_ + "/trevalo.exe")) << binDir_;
  std::filesystem::copy_file(binDir_ + "/trevalo.exe", dir_.File("trevalo.exe"));
  probe_ = std::make_unique<ChildProgram>(
      std::vector<std::string>{"wine", binDir_ + "/trevalo-probe.exe"}, ChildProgram::Options{});
  ASSERT_EQ(ProbeRaw("nobox"), "ok none") << "the probe does not answer";
}

void WineWindow::TearDown() {
  if (program_) {
    // A window still up after a failure: closed without a word, then ended.
    ProbeRaw("press 1");
    ProbeRaw("close");
    if (program_->WaitForExit(10000) < 0) program_->Stop();
    program_.reset();
  }
  probe_.reset();
  StopSimulator();
}

void WineWindow::StartSimulator(const std::vector<std::string>& options, int port) {
  std::vector<std::string> argv{SCALE_SIM_PATH, "--verbose"};
  argv.insert(argv.end(), options.begin(), options.end());
  sim_ = std::make_unique<ChildProgram>(
      argv, ChildProgram::Options{.dir = "", .errorFile = dir_.File("sim.log")});
  const std::string path = sim_->ReadLine(10000);
  ASSERT_EQ(path.rfind("/dev/", 0), 0u) << "scale-sim printed no device path: " << path;
  // Wine opens COM5 through this link, read at each open: the simulator may change under it.
  simPort_ = port;
  const std::string link = prefix_ + "/dosdevices/com" + std::to_string(port);
  std::filesystem::remove(link);
  std::filesystem::create_symlink(path, link);
}

void WineWindow::StopSimulator() {
  if (!sim_) return;
  std::filesystem::remove(prefix_ + "/dosdevices/com" + std::to_string(simPort_));
  sim_.reset();
}

void WineWindow::Sim(const std::string& command) {
  ASSERT_TRUE(sim_);
  const std::string answer = sim_->Ask(command, 5000);
  EXPECT_EQ(answer.rfind("ok", 0), 0u) << "scale-sim '" << command << "': " << answer;
}

std::string WineWindow::SimLog() const {
  return ReadFileBytes(dir_.File("sim.log"));
}

void WineWindow::StartProgram(const std::string& ini) {
  std::string crlf;
  for (char c : ini) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  WriteFileBytes(SettingsFile(), crlf);
  StartProgramAt("trevalo.exe");
}

void WineWindow::StartProgramAt(const std::string& program) {
  program_ = std::make_unique<ChildProgram>(
      std::vector<std::string>{"wine", program},
      ChildProgram::Options{.dir = dir_.Path(), .errorFile = dir_.File("wine.log")});
  ASSERT_TRUE(program_->Started());
  const std::string shown = ProbeRaw("started 30000");
  ASSERT_EQ(shown.rfind("ok", 0), 0u) << shown;
}

void WineWindow::CloseProgram() {
  ASSERT_TRUE(program_);
  Probe("close");
  EXPECT_EQ(program_->WaitForExit(20000), 0) << "the program did not end by itself";
  program_.reset();
}

std::string WineWindow::SettingsFile() const {
  return dir_.File("Trevalo.ini");
}

std::string WineWindow::ResultsFile(const std::string& name) const {
  // Wine keeps a name's case as the program gives it; look for it whatever the case.
  for (const auto& entry : std::filesystem::directory_iterator(dir_.Path())) {
    if (Lower(entry.path().filename().string()) == Lower(name)) {
      return ReadFileBytes(entry.path().string());
    }
  }
  return {};
}

std::string WineWindow::ProbeRaw(const std::string& command) {
  if (!probe_) return "error no probe";
  return probe_->Ask(command, 40000);
}

std::string WineWindow::Probe(const std::string& command) {
  const std::string answer = ProbeRaw(command);
  if (answer.rfind("ok", 0) != 0) {
    ADD_FAILURE() << "probe '" << command << "': " << answer;
    return {};
  }
  return answer.size() > 3 ? answer.substr(3) : "";
}

std::string WineWindow::Id(Control control) {
  return std::to_string(1000 + static_cast<int>(control));
}

std::string WineWindow::Text(Control control) {
  return Unescape(Probe("text " + Id(control)));
}

std::string WineWindow::State(Control control) {
  return Probe("state " + Id(control));
}

bool WineWindow::Enabled(Control control) {
  return State(control).find("enabled=1") != std::string::npos;
}

WineWindow::Box WineWindow::WaitForBox(int timeoutMs) {
  const std::string answer = Probe("box " + std::to_string(timeoutMs));
  Box box;
  const auto first = answer.find('\t');
  const auto second = answer.find('\t', first == std::string::npos ? first : first + 1);
  if (second == std::string::npos) return box;
  box.caption = Unescape(answer.substr(0, first));
  box.text = Unescape(answer.substr(first + 1, second - first - 1));
  box.buttons = Unescape(answer.substr(second + 1));
  return box;
}

bool WineWindow::WaitFor(const std::function<bool()>& condition, int timeoutMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (condition()) return true;
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

bool WineWindow::WaitForText(Control control, const std::string& text, int timeoutMs) {
  return WaitFor([&] { return Text(control) == text; }, timeoutMs);
}

}  // namespace trevalo::test
