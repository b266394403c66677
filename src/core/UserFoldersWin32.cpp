#include <windows.h>
// clang-format off
#include <knownfolders.h>
#include <shlobj.h>
// clang-format on

#include "core/UserFolders.h"

namespace trevalo {
namespace {

bool IsFolder(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The known folder in UTF-8, the program's code page, ending in "\"; "" when the user has none
// (a system account, a folder redirected to a share that is gone).
std::string KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR wide = nullptr;
  std::string path;
  if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &wide))) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (n > 1) {
      path.resize(static_cast<std::size_t>(n));
      ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, path.data(), n, nullptr, nullptr);
      path.resize(static_cast<std::size_t>(n - 1));
    }
  }
  ::CoTaskMemFree(wide);
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path;
}

}  // namespace

std::string ConfigFolder() {
  return KnownFolder(FOLDERID_RoamingAppData);
}

std::string DocumentsFolder() {
  return KnownFolder(FOLDERID_Documents);
}

bool MakeFolders(const std::string& path) {
  // Each folder on the way; the drive ("C:") and those already there fail harmlessly.
  for (std::size_t at = path.find_first_of("\\/", 1); at != std::string::npos;
       at = path.find_first_of("\\/", at + 1)) {
    ::CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
  }
  return IsFolder(path);
}

}  // namespace trevalo
