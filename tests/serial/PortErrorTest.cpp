#include "serial/PortError.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace trevalo {
namespace {

// The same code means one thing at the open and another on an open port: busy or not found
// there, a device gone here.
TEST(PortErrorKinds, ErrnoByCall) {
  struct Case {
    int error;
    PortErrorKind atOpen;
    PortErrorKind onOpenPort;
  };
  const Case cases[] = {
      {ENOENT, PortErrorKind::kNotFound, PortErrorKind::kOther},
      {ENXIO, PortErrorKind::kNotFound, PortErrorKind::kHungUp},
      {ENODEV, PortErrorKind::kNotFound, PortErrorKind::kHungUp},
      {EIO, PortErrorKind::kNotFound, PortErrorKind::kHungUp},
      {EACCES, PortErrorKind::kNoPermission, PortErrorKind::kOther},
      {EPERM, PortErrorKind::kNoPermission, PortErrorKind::kOther},
      {EBUSY, PortErrorKind::kBusy, PortErrorKind::kOther},
      {EWOULDBLOCK, PortErrorKind::kBusy, PortErrorKind::kOther},
      {ENOTTY, PortErrorKind::kNotSerial, PortErrorKind::kOther},
      {EISDIR, PortErrorKind::kNotSerial, PortErrorKind::kOther},
      {EBADF, PortErrorKind::kOther, PortErrorKind::kOther},
      {EINVAL, PortErrorKind::kOther, PortErrorKind::kOther},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(KindOfErrno(c.error, PortCall::kOpen), c.atOpen);
    EXPECT_EQ(KindOfErrno(c.error, PortCall::kIo), c.onOpenPort);
  }
}

TEST(PortErrorKinds, Win32CodesByCall) {
  struct Case {
    std::uint32_t code;
    PortErrorKind atOpen;
    PortErrorKind onOpenPort;
  };
  const Case cases[] = {
      {2, PortErrorKind::kNotFound, PortErrorKind::kOther},         // FILE_NOT_FOUND
      {3, PortErrorKind::kNotFound, PortErrorKind::kOther},         // PATH_NOT_FOUND
      {5, PortErrorKind::kBusy, PortErrorKind::kHungUp},            // ACCESS_DENIED
      {32, PortErrorKind::kBusy, PortErrorKind::kOther},            // SHARING_VIOLATION
      {1314, PortErrorKind::kNoPermission, PortErrorKind::kOther},  // PRIVILEGE_NOT_HELD
      {1, PortErrorKind::kNotSerial, PortErrorKind::kOther},        // INVALID_FUNCTION
      {22, PortErrorKind::kOther, PortErrorKind::kHungUp},          // BAD_COMMAND
      {31, PortErrorKind::kOther, PortErrorKind::kHungUp},          // GEN_FAILURE
      {995, PortErrorKind::kOther, PortErrorKind::kHungUp},         // OPERATION_ABORTED
      {1167, PortErrorKind::kNotFound, PortErrorKind::kHungUp},     // DEVICE_NOT_CONNECTED
      {6, PortErrorKind::kOther, PortErrorKind::kOther},            // INVALID_HANDLE
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(KindOfWin32Error(c.code, PortCall::kOpen), c.atOpen);
    EXPECT_EQ(KindOfWin32Error(c.code, PortCall::kIo), c.onOpenPort);
  }
}

}  // namespace
}  // namespace trevalo
