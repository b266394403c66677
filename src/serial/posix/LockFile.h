#pragma once
// The lock files that serial terminals on Linux honour (minicom, cu, CuteCom, lockdev):
// "LCK..<device name>" in /var/lock or /run/lock, holding the owner's process id as ten
// characters and a new line. They tell programs that do not use flock() that the port is taken.
#include <string>
#include <vector>

namespace trevalo {

// "LCK..ttyUSB0" for /dev/ttyUSB0, "LCK..pts_3" for /dev/pts/3; a symbolic link (such as a
// /dev/serial/by-id/ name) is followed first, so every name of one device shares one lock.
std::string LockFileNameFor(const std::string& devicePath);

class DeviceLockFile {
 public:
  enum class Result {
    kTaken,      // the lock file is ours until Release
    kBusy,       // a live process holds the device
    kNotLocked,  // no lock directory can be written: the port goes on without one
  };

  DeviceLockFile() = default;
  ~DeviceLockFile() { Release(); }
  DeviceLockFile(const DeviceLockFile&) = delete;
  DeviceLockFile& operator=(const DeviceLockFile&) = delete;

  // Takes the lock of the device; a lock left by a process that no longer runs is removed.
  Result Acquire(const std::string& devicePath);
  // Removes the lock file taken by Acquire, if it still names this process.
  void Release();
  // The lock file held, "" when none.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The live process that the device's lock file names, 0 when none does.
long LockHolder(const std::string& devicePath);

// The environment variable that names the one lock directory to use instead of the system's,
// read at every Acquire: for a machine whose serial programs agree on another folder, and for
// tests, which must not meet the live lock files of other programs on the same machine.
inline constexpr const char* kLockDirVariable = "TREVALO_LOCK_DIR";

// The directories tried in order (the first one that exists and takes a file is used): the
// one TREVALO_LOCK_DIR names, else /var/lock, then /run/lock. Tests of the lock file itself
// may set their own list; an empty list restores those.
void SetLockDirectories(std::vector<std::string> directories);

}  // namespace trevalo
