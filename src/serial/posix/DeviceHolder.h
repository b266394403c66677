#pragma once
// Which program holds a busy device, where the system tells: the process id in the device's
// lock file, or the flock() on the device that /proc/locks lists.
#include <string>

namespace trevalo {

// "minicom, pid 1234"; "pid 1234" when the process's name cannot be read; "" for pid <= 0.
std::string ProcessWords(long pid);
// The process that holds a flock() on the file at path; 0 when none is listed.
long FlockHolder(const std::string& path);

}  // namespace trevalo
