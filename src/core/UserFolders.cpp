#include "core/UserFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string_view>

namespace trevalo {
namespace {

std::string WithSeparator(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The value of `XDG_DOCUMENTS_DIR="$HOME/Documents"` in the user-dirs file; "" when unset.
// The file is shell syntax written by xdg-user-dirs-update: a quoted path that is absolute or
// starts with $HOME.
std::string DocumentsEntry(const std::string& home) {
  std::ifstream file(ConfigFolder() + "user-dirs.dirs");
  const std::string_view key = "XDG_DOCUMENTS_DIR=\"";
  std::string line;
  while (std::getline(file, line)) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    const std::size_t end = line.rfind('"');
    if (end < start + key.size()) continue;
    std::string value = line.substr(start + key.size(), end - start - key.size());
    if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) {
      value = home + value.substr(value.size() == 5 ? 5 : 6);
    }
    if (value.empty() || value.front() != '/') continue;
    return WithSeparator(value);
  }
  return "";
}

}  // namespace

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return WithSeparator(home);
  const passwd* account = ::getpwuid(::getuid());
  if (account != nullptr && account->pw_dir != nullptr && account->pw_dir[0] == '/') {
    return WithSeparator(account->pw_dir);
  }
  return "";
}

std::string ConfigFolder() {
  // A relative value is invalid by the XDG rules and must be ignored.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return WithSeparator(config);
  const std::string home = HomeFolder();
  return home.empty() ? "" : home + ".config/";
}

std::string DocumentsFolder() {
  const std::string home = HomeFolder();
  // The documents entry set to the home folder itself is how a user turns it off.
  const std::string documents = DocumentsEntry(home);
  if (!documents.empty() && documents != home && IsFolder(documents)) return documents;
  return home;
}

bool MakeFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return IsFolder(path);
}

}  // namespace trevalo
