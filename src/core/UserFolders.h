#pragma once
// The user's own folders: on POSIX by the XDG rules, read from the environment and the
// user-dirs file; on Windows the shell's known folders. Each path ends in a separator.
#include <string>

namespace trevalo {

#ifndef _WIN32
// $HOME, else the home folder of the user's account entry; "" when there is none.
std::string HomeFolder();
#endif
// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config/; on Windows the roaming
// application data folder (%APPDATA%); "" when there is none.
std::string ConfigFolder();
// XDG_DOCUMENTS_DIR of $XDG_CONFIG_HOME/user-dirs.dirs when that folder exists, else the home
// folder; on Windows the Documents known folder.
std::string DocumentsFolder();
// Creates path's missing folders (owner-only, as XDG asks of the ones it names); whether the
// folder is there afterwards.
bool MakeFolders(const std::string& path);

}  // namespace trevalo
