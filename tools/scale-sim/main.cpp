// scale-sim: one scale model on a pseudo-terminal or a serial device; see --help.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "CommandInterpreter.h"
#include "Delivery.h"
#include "LinePacer.h"
#include "Options.h"
#include "Scale.h"
#include "Transport.h"

namespace {

volatile sig_atomic_t stopRequested = 0;
void OnStopSignal(int) {
  stopRequested = 1;
}

// Lift the pseudo-terminal's exclusive mark at least this often.
constexpr std::int64_t kMaintainEveryMs = 50;

std::int64_t NowNs() {
  using namespace std::chrono;
  static const auto start = steady_clock::now();
  return duration_cast<nanoseconds>(steady_clock::now() - start).count();
}
std::int64_t NowMs() {
  return NowNs() / 1000000;
}

void PrintLine(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  if (text.empty() || text.back() != '\n') std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace scalesim;
  Options options;
  const std::string error = ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options);
  if (!error.empty()) {
    std::fprintf(stderr, "scale-sim: %s\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(HelpText().c_str(), stdout);
    return 0;
  }

  std::string openError;
  auto line = options.device.empty()
                  ? Transport::OpenPseudoTerminal(openError)
                  : Transport::OpenDevice(options.device, options.state.line, openError);
  if (!line) {
    std::fprintf(stderr, "scale-sim: %s\n", openError.c_str());
    return 1;
  }

  // Signals stay blocked except inside ppoll, so a stop request can never slip in between the
  // check and the wait.
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
  sigset_t blocked, waitMask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGINT);
  sigaddset(&blocked, SIGTERM);
  sigprocmask(SIG_BLOCK, &blocked, &waitMask);
  sigdelset(&waitMask, SIGINT);
  sigdelset(&waitMask, SIGTERM);

  PrintLine(line->Path());

  Scale scale(options.state, options.seed);
  scale.RestartOutput(NowMs());
  const bool stdinIsTerminal = ::isatty(STDIN_FILENO) == 1;
  bool stdinOpen = true;
  bool quit = false;
  std::string stdinBuffer;
  std::int64_t lastMaintainMs = -kMaintainEveryMs;

  // What the scale has to say goes on the wire at once, or through the pacer a byte at a
  // time; the hand-over then gives it to the program as the delivery does.
  LinePacer pacer;
  Handover handover(options.seed);
  auto send = [&] {
    const std::string output = scale.TakeOutput();
    const ScaleState& s = scale.State();
    const std::int64_t characterNs = CharacterNs(BitsPerCharacter(s.line), s.line.baud);
    handover.Configure(s.delivery, characterNs, s.jitterMs);
    const std::int64_t now = NowNs();
    if (!s.powered) {
      pacer.Clear();
      handover.Clear();
      line->Write(output);
      return;
    }
    if (!s.Paced()) {
      pacer.Clear();
      handover.Arrive(output, now);
    } else {
      pacer.SetCharacterNs(characterNs);
      pacer.SetGapNs(std::int64_t{std::max(0, s.pauseMs)} * 1000000);
      pacer.Push(output, now);
      handover.Arrive(pacer.TakeDue(now), now);
    }
    const std::string due = handover.TakeDue(now);
    if (!due.empty()) line->Write(due);
  };

  auto logEvents = [&] {
    for (const std::string& event : scale.TakeEvents()) {
      if (options.verbose) std::fprintf(stderr, "scale-sim: %s\n", event.c_str());
    }
  };

  while (!quit && !stopRequested) {
    const std::int64_t now = NowMs();
    scale.SetLineBusy(pacer.NextDueNs() >= 0);
    scale.Advance(now);
    send();
    logEvents();
    if (now - lastMaintainMs >= kMaintainEveryMs) {
      line->Maintain();
      lastMaintainMs = now;
    }

    std::int64_t waitNs = kMaintainEveryMs * 1000000;
    if (const std::int64_t due = scale.NextDueMs(); due >= 0) {
      waitNs = std::max<std::int64_t>(0, std::min(waitNs, (due - now) * 1000000));
    }
    for (const std::int64_t due : {pacer.NextDueNs(), handover.NextDueNs()}) {
      if (due >= 0) waitNs = std::max<std::int64_t>(0, std::min(waitNs, due - NowNs()));
    }
    pollfd fds[2] = {{line->Fd(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    const timespec timeout{static_cast<time_t>(waitNs / 1000000000),
                           static_cast<long>(waitNs % 1000000000)};
    const int ready = ::ppoll(fds, stdinOpen ? 2 : 1, &timeout, &waitMask);
    if (ready < 0) {
      if (errno == EINTR) continue;
      std::perror("scale-sim: ppoll");
      return 1;
    }

    if (fds[0].revents & POLLIN) {
      const std::string received = line->ReadAvailable();
      if (!received.empty()) scale.Receive(received, NowMs());
    } else if (fds[0].revents & (POLLHUP | POLLERR)) {
      // A serial device with nobody at the other end: wait, do not spin.
      ::usleep(20000);
    }

    if (stdinOpen && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
      char buffer[1024];
      const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (n > 0) {
        stdinBuffer.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        // End of input: a person at a terminal means to stop; a script that started the
        // simulator with no input (or input now spent) wants it to go on serving.
        stdinOpen = false;
        if (stdinIsTerminal) quit = true;
        if (!stdinBuffer.empty()) stdinBuffer += '\n';
      }
      for (std::size_t end; !quit && (end = stdinBuffer.find('\n')) != std::string::npos;) {
        std::string command = stdinBuffer.substr(0, end);
        stdinBuffer.erase(0, end + 1);
        if (!command.empty() && command.back() == '\r') command.pop_back();
        const CommandResult result = ExecuteCommand(scale, command, NowMs());
        // On the line before the acknowledgement, so "ok" tells a script the bytes are out
        // (paced: that they are queued for the line).
        send();
        if (!result.text.empty()) PrintLine(result.text);
        quit = result.quit;
      }
    }
    send();
    logEvents();
  }
  return 0;
}
