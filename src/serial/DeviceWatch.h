#pragma once
// Tells at once when a serial device may have come (back), so that a lost link is taken up
// again without waiting for the reconnect's next second. On Linux an inotify descriptor on
// /dev, /dev/serial/by-id and the folder of each path asked for; on Windows the window's
// device-arrival message does this, and the watch has no descriptor.
#include <set>
#include <string>
#include <utility>

namespace trevalo {

class DeviceWatch {
 public:
  DeviceWatch();
  ~DeviceWatch();
  DeviceWatch(const DeviceWatch&) = delete;
  DeviceWatch& operator=(const DeviceWatch&) = delete;

  // The descriptor to poll for reading; -1 where there is none.
  int Handle() const { return fd_; }
  // Also watches for path itself to appear (a link in a folder of its own, a by-id name).
  void WatchPath(const std::string& path);
  // Takes what the handle holds without blocking: true when something that may be a serial
  // device appeared or changed. Folders that did not exist when asked for are tried again.
  bool Drain();

 private:
  void AddWatches();

  int fd_ = -1;
  // Folder, and the one name that matters in it ("" for any).
  std::set<std::pair<std::string, std::string>> wanted_;
  std::set<std::pair<int, std::string>> watching_;
};

}  // namespace trevalo
