#include "serial/PortError.h"

#include <cerrno>

namespace trevalo {
namespace {

// Win32 error codes by value, so that this file builds on every platform.
constexpr std::uint32_t kInvalidFunction = 1;        // ERROR_INVALID_FUNCTION
constexpr std::uint32_t kFileNotFound = 2;           // ERROR_FILE_NOT_FOUND
constexpr std::uint32_t kPathNotFound = 3;           // ERROR_PATH_NOT_FOUND
constexpr std::uint32_t kAccessDenied = 5;           // ERROR_ACCESS_DENIED
constexpr std::uint32_t kBadUnit = 20;               // ERROR_BAD_UNIT
constexpr std::uint32_t kBadCommand = 22;            // ERROR_BAD_COMMAND
constexpr std::uint32_t kGenFailure = 31;            // ERROR_GEN_FAILURE
constexpr std::uint32_t kSharingViolation = 32;      // ERROR_SHARING_VIOLATION
constexpr std::uint32_t kNotSupported = 50;          // ERROR_NOT_SUPPORTED
constexpr std::uint32_t kDevNotExist = 55;           // ERROR_DEV_NOT_EXIST
constexpr std::uint32_t kInvalidName = 123;          // ERROR_INVALID_NAME
constexpr std::uint32_t kOperationAborted = 995;     // ERROR_OPERATION_ABORTED
constexpr std::uint32_t kDeviceNotConnected = 1167;  // ERROR_DEVICE_NOT_CONNECTED
constexpr std::uint32_t kPrivilegeNotHeld = 1314;    // ERROR_PRIVILEGE_NOT_HELD

}  // namespace

const char* PortErrorKindName(PortErrorKind kind) {
  switch (kind) {
    case PortErrorKind::kNone:
      return "none";
    case PortErrorKind::kNotFound:
      return "not found";
    case PortErrorKind::kNoPermission:
      return "no permission";
    case PortErrorKind::kBusy:
      return "busy";
    case PortErrorKind::kNotSerial:
      return "not a serial device";
    case PortErrorKind::kHungUp:
      return "hung up";
    case PortErrorKind::kConsole:
      return "the system console";
    case PortErrorKind::kStranger:
      return "another device";
    case PortErrorKind::kOther:
      return "other";
  }
  return "other";
}

const char* PortStepName(PortStep step) {
  switch (step) {
    case PortStep::kOpen:
      return "open";
    case PortStep::kWrite:
      return "write";
    case PortStep::kRead:
      return "read";
    case PortStep::kLineQuery:
      return "line query";
  }
  return "read";
}

PortErrorKind KindOfErrno(int error, PortCall call) {
  if (call == PortCall::kIo) {
    // The device vanished under an open descriptor: a USB adapter pulled, a pseudo-terminal's
    // other end closed.
    if (error == EIO || error == ENXIO || error == ENODEV) return PortErrorKind::kHungUp;
    return PortErrorKind::kOther;
  }
  switch (error) {
    // A serial port with no hardware behind it answers an open with EIO.
    case ENOENT:
    case ENOTDIR:
    case ENXIO:
    case ENODEV:
    case EIO:
      return PortErrorKind::kNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return PortErrorKind::kNoPermission;
    // EWOULDBLOCK from the lock another open holds, EBUSY from its exclusive mode.
    case EBUSY:
    case EWOULDBLOCK:
      return PortErrorKind::kBusy;
    case ENOTTY:
    case EISDIR:
      return PortErrorKind::kNotSerial;
    default:
      return PortErrorKind::kOther;
  }
}

PortErrorKind KindOfWin32Error(std::uint32_t code, PortCall call) {
  if (call == PortCall::kIo) {
    // What the drivers of USB adapters return once the adapter is gone.
    switch (code) {
      case kBadCommand:
      case kDeviceNotConnected:
      case kOperationAborted:
      case kGenFailure:
      case kAccessDenied:
        return PortErrorKind::kHungUp;
      default:
        return PortErrorKind::kOther;
    }
  }
  switch (code) {
    case kFileNotFound:
    case kPathNotFound:
    case kBadUnit:
    case kDevNotExist:
    case kInvalidName:
    case kDeviceNotConnected:
      return PortErrorKind::kNotFound;
    // A COM port opened without sharing: another open of it is refused with access denied.
    case kAccessDenied:
    case kSharingViolation:
      return PortErrorKind::kBusy;
    case kPrivilegeNotHeld:
      return PortErrorKind::kNoPermission;
    case kInvalidFunction:
    case kNotSupported:
      return PortErrorKind::kNotSerial;
    default:
      return PortErrorKind::kOther;
  }
}

}  // namespace trevalo
