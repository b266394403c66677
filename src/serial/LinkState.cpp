/*
 * Keeps the one link status and a count of successful opens as file-scope state. The Note
 * functions build the next status and Change stores it, calling the observer only when some field
 * differs. DeviceBehindPort names what the port leads to for those notes.
 */
#include "serial/LinkState.h"

#include <utility>

#include "serial/Link.h"
#ifndef _WIN32
#include "serial/posix/DeviceMapping.h"
#endif

namespace trevalo {
namespace {

LinkStatus status;
std::uint64_t openCount = 0;

std::function<void()>& Observer() {
  static std::function<void()> observer;
  return observer;
}

void Change(const LinkStatus& next) {
  // So a repeated loss with the same device and cause tells the observer once.
  if (next == status) return;
  status = next;
  if (Observer()) Observer()();
}

}  // namespace

const LinkStatus& CurrentLinkStatus() {
  return status;
}

std::uint64_t LinkOpenCount() {
  return openCount;
}

std::function<void()> SetLinkStatusObserver(std::function<void()> observer) {
  return std::exchange(Observer(), std::move(observer));
}

void NoteLinkOpened(std::int32_t serialNum, const std::string& device) {
  // Counted even when the status was already connected and so does not change.
  ++openCount;
  Change({LinkCondition::kConnected, serialNum, device, {}});
}

void NoteLinkLost(std::int32_t serialNum, const std::string& device, const PortError& cause) {
  Change({LinkCondition::kLost, serialNum, device, cause});
}

void NoteScaleSilent(bool silent, LinkCondition how) {
  // A lost link stays lost until NoteLinkOpened; silence keeps the device and cause as they are.
  if (status.condition == LinkCondition::kLost) return;
  LinkStatus next = status;
  next.condition = silent ? how : LinkCondition::kConnected;
  Change(next);
}

std::string DeviceBehindPort(std::int32_t serialNum) {
#ifdef _WIN32
  return DevicePathFor(serialNum);
#else
  return MapDevicePath(DevicePathFor(serialNum));
#endif
}

void ResetLinkState() {
  status = {};
  openCount = 0;
  Observer() = nullptr;
}

}  // namespace trevalo
