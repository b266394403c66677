#pragma once
// The user's own folders by the XDG rules, read from the environment and the user-dirs file.
// POSIX only; each path ends in "/".
#include <string>

namespace trevalo {

// $HOME, else the home folder of the user's account entry; "" when there is none.
std::string HomeFolder();
// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config/.
std::string ConfigFolder();
// XDG_DOCUMENTS_DIR of $XDG_CONFIG_HOME/user-dirs.dirs when that folder exists, else the home
// folder.
std::string DocumentsFolder();
// Creates path's missing folders (owner-only, as XDG asks of the ones it names); whether the
// folder is there afterwards.
bool MakeFolders(const std::string& path);

}  // namespace trevalo
