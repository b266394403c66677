#pragma once
// Reading a file that a user may have replaced by anything: only a regular file of bounded
// size is read, so that a FIFO, a device or a huge file can neither block the program nor eat
// its memory.
#include <cstddef>
#include <string>

namespace trevalo {

// The settings file is a few hundred bytes; anything near this is not one.
inline constexpr std::size_t kMaxSettingsFileBytes = 16u << 20;

struct RegularFileRead {
  enum class Outcome {
    kRead,
    kMissing,     // nothing at the path (or a path through a plain file)
    kUnreadable,  // something is there but could not be read as a file: see problem
  };
  Outcome outcome = Outcome::kMissing;
  std::string bytes;
  std::string problem;  // in English, for a line on standard error
};

// Reads the whole file at path (through links) when it is a regular file of at most maxBytes.
// Never waits on the file and never reads more than maxBytes.
RegularFileRead ReadRegularFile(const std::string& path, std::size_t maxBytes);

}  // namespace trevalo
