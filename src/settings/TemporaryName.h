#pragma once
// The names of the temporary files a replace writes beside its file: "<file>.<pid>.<n>.tmp",
// so that one killed half-way can be told by its name and its process.
#include <cstdint>
#include <string>
#include <string_view>

namespace trevalo {

std::string TemporaryName(const std::string& target, std::uint64_t processId, unsigned counter);

// The process id in the name of a temporary file of the file named fileName (no directory),
// or 0 when name is not one. ignoreCase: names compare as on a file system that ignores
// letter case.
std::uint64_t TemporaryOwner(std::string_view name, std::string_view fileName, bool ignoreCase);

}  // namespace trevalo
