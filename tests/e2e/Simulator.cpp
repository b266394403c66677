#include "Simulator.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>

extern char** environ;

namespace trevalo::test {
namespace {

using Clock = std::chrono::steady_clock;

int MsLeft(Clock::time_point end) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

Simulator::Simulator(const std::vector<std::string>& options) {
  // A simulator that has died must fail the test, not kill it with SIGPIPE.
  ::signal(SIGPIPE, SIG_IGN);
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return;
  }
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    ::close(in[0]);
    ::close(in[1]);
    return;
  }
  // Everything the child needs is built before it exists: the test program runs threads.
  std::vector<std::string> args{SCALE_SIM_PATH};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  const int spawned = ::posix_spawn(&pid_, SCALE_SIM_PATH, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  stdin_ = in[1];
  stdout_ = out[0];
  if (spawned != 0) {
    pid_ = -1;
    ADD_FAILURE() << "cannot start " << SCALE_SIM_PATH << ": " << std::strerror(spawned);
    return;
  }
  path_ = ReadLine(5000);
  if (path_.rfind("/dev/", 0) != 0) {
    ADD_FAILURE() << "scale-sim printed no device path: '" << path_ << "'";
    path_.clear();
  }
}

Simulator::~Simulator() {
  if (stdin_ >= 0) ::close(stdin_);
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    const auto end = Clock::now() + std::chrono::seconds(3);
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (MsLeft(end) == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      ::usleep(2000);
    }
  }
  if (stdout_ >= 0) ::close(stdout_);
}

std::string Simulator::ReadLine(int timeoutMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (const auto newline = pending_.find('\n'); newline != std::string::npos) {
      std::string line = pending_.substr(0, newline);
      pending_.erase(0, newline + 1);
      return line;
    }
    pollfd p{stdout_, POLLIN, 0};
    const int ready = ::poll(&p, 1, MsLeft(end));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return {};
    char chunk[512];
    const ssize_t n = ::read(stdout_, chunk, sizeof chunk);
    if (n <= 0) return {};
    pending_.append(chunk, static_cast<std::size_t>(n));
  }
}

std::string Simulator::Command(const std::string& line) {
  if (stdin_ < 0) return {};
  const std::string text = line + "\n";
  if (::write(stdin_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return {};
  return ReadLine(5000);
}

void Simulator::Do(const std::string& line) {
  const std::string answer = Command(line);
  EXPECT_EQ(answer.rfind("ok:", 0), 0u) << "scale-sim '" << line << "' answered '" << answer << "'";
}

std::string Simulator::Status() {
  return Command("status");
}

}  // namespace trevalo::test
