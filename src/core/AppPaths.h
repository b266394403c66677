#pragma once
// Where the program keeps its files. Beside the executable ("Trevalo.ini", the default results
// and trace files) wherever that folder can be written: a build folder, a portable copy, the
// unpacked Windows zip. An installed program (/usr/bin; on Windows a copy the installer marked)
// keeps its settings in the user's configuration folder (%APPDATA% on Windows) and its results
// in the user's documents. A settings file already beside the executable always wins, so that
// nothing stored moves.
#include <string>

namespace trevalo {

// The file the Windows installer leaves beside the executable to mark an installed copy.
inline constexpr const char* kInstalledMarkFileName = "Trevalo.installed";

// The executable's directory, ending in a path separator ("/opt/trevalo/").
const std::string& ExecutableDirectory();
void SetExecutableDirectory(std::string directoryWithSeparator);

// Whether the program's files are kept beside the executable: "Trevalo.ini" is there, or else
// (POSIX) the folder can be written and is not the folder programs are installed into, (Windows)
// the installer's mark is not there.
bool FilesBesideExecutable();

// The settings file: ExecutableDirectory() + "Trevalo.ini", or else
// "$XDG_CONFIG_HOME/trevalo/Trevalo.ini" ("~/.config/trevalo/Trevalo.ini"; on Windows
// "%APPDATA%\Trevalo\Trevalo.ini"). Asking makes nothing: the folder is made when the file is
// first written. The one place every user of the settings file (the window, the Ports mapping,
// trevalo-read --settings) asks.
std::string SettingsFilePath();

// Where results and trace files that have no folder of their own go, ending in a separator:
// ExecutableDirectory(), or else the user's documents folder (the XDG documents directory,
// else the home folder; on Windows the Documents known folder).
std::string DataDirectory();

}  // namespace trevalo
