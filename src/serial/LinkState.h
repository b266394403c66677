#pragma once
// The state of the link to the scale, as the window shows it without a box: connected, a
// silent scale, or lost (the device went away, or the port could not be opened), with the
// device behind the port and the cause the system gave.
#include <cstdint>
#include <functional>
#include <string>

#include "serial/PortError.h"

namespace trevalo {

enum class LinkCondition {
  kConnected,
  kSilent,     // open, but a polling scale has sent no valid reading for a while
  kUnframed,   // open, bytes keep coming, but no pause tells one digit record from the next
  kNoRecords,  // open, bytes keep coming, but none of them make a valid status record
  kLost,       // not open: the device went away, or the last open failed
};

struct LinkStatus {
  LinkCondition condition = LinkCondition::kLost;
  std::int32_t serialNum = 0;  // the port, as the messages name it
  std::string device;          // what the port leads to: the mapped device, or "//./COM<n>"
  PortError cause;             // why it is lost; kind kNone when the system gave nothing
  bool operator==(const LinkStatus&) const = default;
};

const LinkStatus& CurrentLinkStatus();
inline bool LinkLost() {
  return CurrentLinkStatus().condition == LinkCondition::kLost;
}
// Counts the opens that succeeded: a new open starts a new watch for silence.
std::uint64_t LinkOpenCount();

// Told of every change of the status (the window's state line and title). Returns the
// observer set before.
std::function<void()> SetLinkStatusObserver(std::function<void()> observer);

// The link reports here.
void NoteLinkOpened(std::int32_t serialNum, const std::string& device);
void NoteLinkLost(std::int32_t serialNum, const std::string& device, const PortError& cause);
// Only while the link is open. silent: no reading for a while, and `how` says why: kSilent (no
// bytes either), kUnframed or kNoRecords (bytes that make no reading).
void NoteScaleSilent(bool silent, LinkCondition how = LinkCondition::kSilent);

// The device a port number leads to: on Linux the Ports mapping of the settings file (read
// now) or /dev/ttyS<n-1>; on Windows "//./COM<n>" itself.
std::string DeviceBehindPort(std::int32_t serialNum);

// Tests: back to "lost, nothing known", no observer.
void ResetLinkState();

}  // namespace trevalo
