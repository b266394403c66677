#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "serial/DeviceList.h"
#include "serial/DeviceWatch.h"

namespace trevalo {
namespace {

// A node made, a link put in place, or its permissions set (udev does that after the kernel
// made the node, and only then may the user open it).
constexpr std::uint32_t kEvents = IN_CREATE | IN_MOVED_TO | IN_ATTRIB;

bool Matters(const std::string& wantedName, const char* name) {
  if (wantedName.empty()) return true;
  return wantedName == name;
}

}  // namespace

DeviceWatch::DeviceWatch() {
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  const std::string& dev = SystemDeviceTree().dev;
  // The kernel's tty nodes, and the by-id names (and the folders before they exist).
  wanted_.insert({dev, "tty"});
  wanted_.insert({dev, "serial"});
  wanted_.insert({dev + "/serial", "by-id"});
  wanted_.insert({dev + "/serial/by-id", ""});
  AddWatches();
}

DeviceWatch::~DeviceWatch() {
  if (fd_ >= 0) ::close(fd_);
}

void DeviceWatch::WatchPath(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path p = fs::path(path).lexically_normal();
  if (!p.has_parent_path() || !p.has_filename()) return;
  if (wanted_.insert({p.parent_path().string(), p.filename().string()}).second) AddWatches();
}

void DeviceWatch::AddWatches() {
  if (fd_ < 0) return;
  for (const auto& [folder, name] : wanted_) {
    // The same folder gives the same watch descriptor; one watch serves all its names.
    const int wd = ::inotify_add_watch(fd_, folder.c_str(), kEvents | IN_ONLYDIR);
    if (wd >= 0) watching_.insert({wd, name});
  }
}

bool DeviceWatch::Drain() {
  if (fd_ < 0) return false;
  bool changed = false;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->len == 0) continue;
      const char* name = event->name;
      for (const auto& [wd, wantedName] : watching_) {
        if (wd != event->wd) continue;
        // "tty" stands for every tty node of /dev.
        if (wantedName == "tty" ? std::strncmp(name, "tty", 3) == 0 : Matters(wantedName, name)) {
          changed = true;
        }
      }
    }
  }
  // A folder made since (the first adapter brings /dev/serial/by-id) is watched from now on.
  AddWatches();
  return changed;
}

}  // namespace trevalo
