#include "Simulator.h"

#include <gtest/gtest.h>

namespace trevalo::test {
namespace {

std::vector<std::string> SimulatorCommand(const std::vector<std::string>& options) {
  std::vector<std::string> argv{SCALE_SIM_PATH};
  argv.insert(argv.end(), options.begin(), options.end());
  return argv;
}

// Its messages stay on the test's standard error, where a failure shows them.
ChildProgram::Options SimulatorOptions() {
  ChildProgram::Options options;
  options.errorFile = "";
  options.ownGroup = false;
  return options;
}

}  // namespace

Simulator::Simulator(const std::vector<std::string>& options)
    : child_(SimulatorCommand(options), SimulatorOptions()) {
  if (!child_.Started()) return;
  path_ = child_.ReadLine(5000);
  if (path_.rfind("/dev/", 0) != 0) {
    ADD_FAILURE() << "scale-sim printed no device path: '" << path_ << "'";
    path_.clear();
  }
}

std::string Simulator::Command(const std::string& line) {
  return child_.Ask(line, 5000);
}

void Simulator::Do(const std::string& line) {
  const std::string answer = Command(line);
  EXPECT_EQ(answer.rfind("ok:", 0), 0u) << "scale-sim '" << line << "' answered '" << answer << "'";
}

std::string Simulator::Status() {
  return Command("status");
}

}  // namespace trevalo::test
