#pragma once
// The part of reading a settings file that does not depend on the platform: the results for
// refusals, and reading to the end without ever holding more than the bound.
#include <cstddef>
#include <functional>
#include <string>

#include "settings/RegularFileRead.h"

namespace trevalo {

RegularFileRead UnreadableFile(std::string problem);
std::string TooLargeProblem(std::size_t maxBytes);

// One read of the platform into dest: the bytes read, 0 at the end of the file, or a negative
// number on failure with the failed result in failure.
using ReadSome = std::function<long long(char* dest, std::size_t room, RegularFileRead& failure)>;

// Reads to the end, starting from the size the file had when it was opened; a file that grew
// past maxBytes meanwhile is refused as too large.
RegularFileRead ReadToEnd(std::size_t sizeWhenOpened, std::size_t maxBytes,
                          const ReadSome& readSome);

}  // namespace trevalo
