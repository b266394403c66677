/*
 * Names the process holding a busy device, as words for a message: DeviceHolder asks the device's
 * lock file first and falls back to the flock() entries of /proc/locks, then ProcessWords joins
 * the process's name from /proc/<pid>/comm with its id. A pid of 0 from both lookups yields an
 * empty string.
 */
#include "serial/posix/DeviceHolder.h"
#include "serial/DeviceList.h"
#include "serial/posix/LockFile.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace trevalo {

std::string ProcessWords(long pid) {
  if (pid <= 0) return {};
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  const std::string id = "pid " + std::to_string(pid);
  return name.empty() ? id : name + ", " + id;
}

long FlockHolder(const std::string& path) {
  struct stat file {};
  if (::stat(path.c_str(), &file) != 0) return 0;
  // "1: FLOCK  ADVISORY  WRITE 1234 00:05:88 0 EOF": major and minor in hex, the inode.
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, where;
    long pid = 0;
    if (!(fields >> number >> kind)) continue;
    // A waiting request's line carries "->" before its kind, so the kind is read once more to keep
    // the later fields in step.
    if (kind == "->") fields >> kind;  // a waiter's line
    if (kind != "FLOCK" || !(fields >> mode >> access >> pid >> where)) continue;
    unsigned major = 0, minor = 0;
    unsigned long long inode = 0;
    // "00:05:88" gives major 0, minor 5 and inode 88, which must all equal the device's st_dev
    // halves and st_ino for the line to match.
    if (std::sscanf(where.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3) continue;
    if (major == ::major(file.st_dev) && minor == ::minor(file.st_dev) && inode == file.st_ino) {
      return pid;
    }
  }
  return 0;
}

std::string DeviceHolder(const std::string& path) {
  long pid = LockHolder(path);
  // The lock file is tried first; only when it names no running process does the flock() scan run.
  if (pid == 0) pid = FlockHolder(path);
  return ProcessWords(pid);
}

}  // namespace trevalo
