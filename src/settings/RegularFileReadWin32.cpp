/*
 * Reads a whole regular file on Windows, within a byte limit, into a RegularFileRead. Paths that
 * do not exist give an empty default result. Directories, non-disk handles, oversized files and
 * other failures each give an unreadable result with a reason. Reading is left to ReadToEnd, fed
 * by a callback around ReadFile.
 */
#include <windows.h>

#include <algorithm>
#include <string>

#include "settings/BoundedRead.h"
#include "settings/RegularFileRead.h"

namespace trevalo {
namespace {

RegularFileRead FromError(DWORD error) {
  // File and path not found are reported as an empty default result rather than as a problem.
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return RegularFileRead{};
  return UnreadableFile("Windows error " + std::to_string(error));
}

}  // namespace

RegularFileRead ReadRegularFile(const std::string& path, std::size_t maxBytes) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return FromError(::GetLastError());
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return UnreadableFile("not a regular file");

  // Others may go on reading, writing or replacing the file while it is read here.
  HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FromError(::GetLastError());
  // The result is only assigned in each branch below, so that the handle is closed on every path
  // after a successful open.
  RegularFileRead result;
  LARGE_INTEGER size{};
  // Pipes, consoles and other devices open under a path but have no fixed size, so they are
  // refused.
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    result = UnreadableFile("not a regular file");
  } else if (!::GetFileSizeEx(file, &size)) {
    result = FromError(::GetLastError());
  } else if (size.QuadPart < 0 || static_cast<unsigned long long>(size.QuadPart) > maxBytes) {
    result = UnreadableFile(TooLargeProblem(maxBytes));
  } else {
    result = ReadToEnd(static_cast<std::size_t>(size.QuadPart), maxBytes,
                       [file](char* dest, std::size_t room, RegularFileRead& failure) {
                         DWORD got = 0;
                         // Each call asks for at most 1 MiB (1u << 20), so the request always fits
                         // in a DWORD.
                         const DWORD want =
                             static_cast<DWORD>(std::min<std::size_t>(room, 1u << 20));
                         if (!::ReadFile(file, dest, want, &got, nullptr)) {
                           failure = FromError(::GetLastError());
                           // The -1 tells ReadToEnd that the read failed and that failure holds
                           // the reason.
                           return -1LL;
                         }
                         return static_cast<long long>(got);
                       });
  }
  ::CloseHandle(file);
  return result;
}

}  // namespace trevalo
