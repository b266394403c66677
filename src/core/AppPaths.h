#pragma once
// Where the program lives: "Trevalo.ini" and the default results files sit beside the executable.
#include <string>

namespace trevalo {

// The executable's directory, ending in a path separator ("/opt/trevalo/").
const std::string& ExecutableDirectory();
void SetExecutableDirectory(std::string directoryWithSeparator);

// ExecutableDirectory() + "Trevalo.ini".
std::string SettingsFilePath();

}  // namespace trevalo
