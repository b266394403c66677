#pragma once
// Running a piece of a test in a forked child: as another, unprivileged user (the suite runs
// as root, which reads and writes through permission bits), or where it might hang or be
// killed. POSIX only.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>

namespace trevalo::test {

// "nobody": the user a root test drops to.
inline constexpr uid_t kUnprivilegedId = 65534;

// Whether the test runs as root, and so can act as another user.
bool RunningAsRoot();

// Hands path to the unprivileged user (when running as root) and sets its permission bits.
void GiveToUnprivileged(const std::string& path, unsigned mode);

// Runs body in a child and gives back what it returned, "" for success. The child drops to
// kUnprivilegedId first when asked to and running as root. A child that has not finished
// within the deadline is killed, and so is reported, as is one that ends without a report.
std::string RunInChild(const std::function<std::string()>& body, bool unprivileged,
                       std::chrono::milliseconds deadline = std::chrono::seconds(20));

}  // namespace trevalo::test
