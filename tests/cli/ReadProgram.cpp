#include "ReadProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <thread>

#include "support/TempDir.h"

extern char** environ;

namespace trevalo::test {

ReadRun RunTrevaloRead(const std::vector<std::string>& args, int waitMs,
                       const std::function<void(const ReadRun& sofar)>& whileRunning) {
  using Clock = std::chrono::steady_clock;
  ReadRun run;
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return run;
  }
  std::vector<std::string> all{ReaderPath()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  pid_t pid = -1;
  const auto start = Clock::now();
  const int spawned =
      ::posix_spawn(&pid, ReaderPath().c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << ReaderPath() << ": " << std::strerror(spawned);
    ::close(out[0]);
    ::close(err[0]);
    return run;
  }

  const auto end = start + std::chrono::milliseconds(waitMs);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  bool killed = false;
  int open = 2;
  while (open > 0) {
    if (whileRunning && !killed) whileRunning(run);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0 && !killed) {
      ::kill(pid, SIGKILL);
      killed = true;
    }
    int wait = killed ? 1000 : static_cast<int>(left.count());
    if (whileRunning) wait = std::min(wait, 50);
    const int ready = ::poll(fds, 2, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char chunk[4096];
      const ssize_t n = ::read(fds[i].fd, chunk, sizeof chunk);
      if (n > 0) {
        sinks[i]->append(chunk, static_cast<std::size_t>(n));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.elapsedMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  run.exitCode = !killed && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

const std::string& ReaderPath() {
  static TempDir folder;
  static const std::string path = [] {
    const std::string copy = folder.File("trevalo-read");
    // Some tests run it as another user.
    std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_all |
                                                    std::filesystem::perms::group_read |
                                                    std::filesystem::perms::group_exec |
                                                    std::filesystem::perms::others_read |
                                                    std::filesystem::perms::others_exec);
    // A hard link where the folders share a file system, else a copy.
    std::error_code ec;
    std::filesystem::create_hard_link(TREVALO_READ_PATH, copy, ec);
    if (ec) std::filesystem::copy_file(TREVALO_READ_PATH, copy, ec);
    if (ec) ADD_FAILURE() << "cannot copy " << TREVALO_READ_PATH << ": " << ec.message();
    return copy;
  }();
  return path;
}

std::string ReaderFolder() {
  return ReaderPath().substr(0, ReaderPath().rfind('/') + 1);
}

ReaderProcess::ReaderProcess(const std::vector<std::string>& args, bool ignoreHangUp) {
  static int serial = 0;
  errFile_ = ReaderFolder() + "err-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return;
  }
  std::vector<std::string> all{ReaderPath()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile_.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The child starts with the parent's ignored signals.
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = ignoreHangUp ? SIG_IGN : SIG_DFL;
  ::sigaction(SIGHUP, &ignore, &previous);
  const int spawned =
      ::posix_spawn(&pid_, ReaderPath().c_str(), &actions, nullptr, argv.data(), environ);
  ::sigaction(SIGHUP, &previous, nullptr);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  out_ = out[0];
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << ReaderPath() << ": " << std::strerror(spawned);
    pid_ = -1;
  }
}

ReaderProcess::~ReaderProcess() {
  if (pid_ > 0) Wait(0);
  CloseOutput();
  ::unlink(errFile_.c_str());
}

std::string ReaderProcess::ReadLine(int waitMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    const std::size_t lf = buffered_.find('\n');
    if (lf != std::string::npos) {
      std::string line = buffered_.substr(0, lf);
      buffered_.erase(0, lf + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (out_ < 0 || left.count() <= 0) return "";
    pollfd p{out_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[512];
    const ssize_t n = ::read(out_, chunk, sizeof chunk);
    if (n <= 0) return "";
    buffered_.append(chunk, static_cast<std::size_t>(n));
  }
}

void ReaderProcess::CloseOutput() {
  if (out_ >= 0) ::close(out_);
  out_ = -1;
}

int ReaderProcess::Wait(int waitMs) {
  if (pid_ <= 0) return 1000;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  int status = 0;
  for (;;) {
    const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
    if (ended == pid_) break;
    if (std::chrono::steady_clock::now() >= end) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      pid_ = -1;
      return 1000;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

std::string ReaderProcess::Err() const {
  return ReadFileBytes(errFile_);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

}  // namespace trevalo::test
