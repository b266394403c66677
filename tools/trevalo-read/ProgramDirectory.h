#pragma once
// Where the program's own file is, so that it finds Trevalo.ini where the window keeps it:
// beside the executables.
#include <string>

namespace trevalo::cli {

// The directory of the running executable with a separator at the end; argv0's directory when
// the system does not tell, "./" when that has none.
std::string ProgramDirectory(const char* argv0);

}  // namespace trevalo::cli
