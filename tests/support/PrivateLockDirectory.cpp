// Linked into every test program on POSIX: the process keeps the serial ports' lock files in a
// folder of its own, named by TREVALO_LOCK_DIR, which the programs a test starts (trevalo,
// trevalo-read, scale-sim) inherit. The machine's /var/lock holds the live locks of every other
// serial program, and pseudo-terminal numbers are handed out again as soon as they are closed:
// a test's new /dev/pts/N may carry the name of another program's live lock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "support/TempDir.h"

namespace trevalo::test {
namespace {

// The variable as the README documents it.
constexpr const char* kLockDirVariable = "TREVALO_LOCK_DIR";

class PrivateLockDirectory : public ::testing::Environment {
 public:
  void SetUp() override {
    dir_ = std::make_unique<TempDir>();
    ::setenv(kLockDirVariable, dir_->Path().c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv(kLockDirVariable);
    dir_.reset();
  }

 private:
  std::unique_ptr<TempDir> dir_;
};

[[maybe_unused]] ::testing::Environment* const registered =
    ::testing::AddGlobalTestEnvironment(new PrivateLockDirectory);

}  // namespace
}  // namespace trevalo::test
