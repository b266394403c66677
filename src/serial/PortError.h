#pragma once
// Why a port call failed: the kind of failure, the system's own words and the device. The
// backends record it for every failing call; the link raises it with its messages.
#include <cstdint>
#include <string>
#include <utility>

#include "core/Errors.h"

namespace trevalo {

enum class PortErrorKind {
  kNone,          // no call has failed
  kNotFound,      // no device behind the path
  kNoPermission,  // the user may not open the device
  kBusy,          // another program holds the port
  kNotSerial,     // the path is no serial device (a plain file, a directory)
  kHungUp,        // the device went away while open
  kConsole,       // the device is the system console, which is never opened
  kStranger,      // another device now has the lost one's name; not taken without the user
  kOther,
};

struct PortError {
  PortErrorKind kind = PortErrorKind::kNone;
  std::string systemText;       // strerror / FormatMessage, or what the system signalled
  std::string devicePath;       // the device as the backend opened it
  std::int64_t systemCode = 0;  // errno / GetLastError; 0 where the system gave none
  bool operator==(const PortError&) const = default;
};

// A short English name of the kind ("not found", "hung up", ...), for logs and test output.
const char* PortErrorKindName(PortErrorKind kind);

// Which call failed: an open tells "not found" and "busy" apart; on an open port the same
// codes mean the device went away.
enum class PortCall { kOpen, kIo };

// The kind of an errno value.
PortErrorKind KindOfErrno(int error, PortCall call);
// The kind of a Win32 error code; pure, so that any platform can classify one.
PortErrorKind KindOfWin32Error(std::uint32_t code, PortCall call);

// The step of the link that failed. A failed line query is told to the user as a failed read.
enum class PortStep { kOpen, kWrite, kRead, kLineQuery };

// "open", "write", "read", "line query": for logs and test output.
const char* PortStepName(PortStep step);

// The one error of a failing port call: the message the user sees, the step, the cause the
// backend gave, and whether the line is lost now (the link's state, LinkState.h).
class EPortError : public EInOutError {
 public:
  EPortError(const std::string& message, PortStep step, PortError cause, bool lineLost)
      : EInOutError(message), step_(step), cause_(std::move(cause)), lineLost_(lineLost) {}
  PortStep Step() const { return step_; }
  const PortError& Cause() const { return cause_; }
  bool LineLost() const { return lineLost_; }

 private:
  PortStep step_;
  PortError cause_;
  bool lineLost_;
};

}  // namespace trevalo
