#include "core/AppPaths.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

#include "core/UserFolders.h"

namespace trevalo {
namespace {

const char* const kSettingsFileName = "Trevalo.ini";
#ifdef _WIN32
const char* const kSettingsFolderName = "Trevalo\\";
#else
const char* const kSettingsFolderName = "trevalo/";
#endif

std::string& Directory() {
  static std::string directory = "./";
  return directory;
}

#ifdef _WIN32
bool Exists(const std::string& path) {
  return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
#else
bool Exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// Only a folder that refuses this user counts as not writable: one that is missing or not a
// folder at all is no install, and a save there fails with its own message.
bool Refuses(const std::string& folder) {
  if (::access(folder.c_str(), W_OK) == 0) return false;
  return errno == EACCES || errno == EROFS || errno == EPERM;
}

// Root may write anywhere, so the folder installed programs live in is named by the build:
// an administrator's run of the installed program must leave no file among the package's.
bool IsInstalledProgramsFolder(const std::string& folder) {
#ifdef TREVALO_INSTALLED_BINDIR
  std::string installed = TREVALO_INSTALLED_BINDIR;
  if (installed.empty() || installed.back() != '/') installed += '/';
  return folder == installed;
#else
  (void)folder;
  return false;
#endif
}
#endif

}  // namespace

const std::string& ExecutableDirectory() {
  return Directory();
}

void SetExecutableDirectory(std::string directoryWithSeparator) {
  if (!directoryWithSeparator.empty() && directoryWithSeparator.back() != '/' &&
      directoryWithSeparator.back() != '\\') {
    directoryWithSeparator += '/';
  }
  Directory() = std::move(directoryWithSeparator);
}

#ifdef _WIN32
// Installed is told by the installer's mark, not by a failed write: Wine lets every folder be
// written, and so does an administrator's run on Windows.
bool FilesBesideExecutable() {
  const std::string& folder = ExecutableDirectory();
  return Exists(folder + kSettingsFileName) || !Exists(folder + kInstalledMarkFileName);
}
#else
bool FilesBesideExecutable() {
  const std::string& folder = ExecutableDirectory();
  if (Exists(folder + kSettingsFileName)) return true;
  return !Refuses(folder) && !IsInstalledProgramsFolder(folder);
}
#endif

std::string SettingsFilePath() {
  if (!FilesBesideExecutable()) {
    const std::string config = ConfigFolder();
    if (!config.empty()) {
      // Only named here: the folder is made by the first write (settings/IniFile).
      return config + kSettingsFolderName + kSettingsFileName;
    }
  }
  return ExecutableDirectory() + kSettingsFileName;
}

std::string DataDirectory() {
  if (!FilesBesideExecutable()) {
    const std::string documents = DocumentsFolder();
    if (!documents.empty()) return documents;
  }
  return ExecutableDirectory();
}

}  // namespace trevalo
