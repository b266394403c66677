#pragma once
// The program's paths are UTF-8 text; these ask the system about them through the wide calls,
// which take the name exactly as Explorer shows it, whatever the process's code page.
#include <windows.h>

#include <string>

namespace trevalo::test {

inline std::wstring Wide(const std::string& utf8) {
  const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                      static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                        wide.data(), n);
  return wide;
}

inline bool WideFileExists(const std::string& utf8) {
  const DWORD attributes = ::GetFileAttributesW(Wide(utf8).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

inline bool MakeWideDirectory(const std::string& utf8) {
  return ::CreateDirectoryW(Wide(utf8).c_str(), nullptr) != 0;
}

}  // namespace trevalo::test
