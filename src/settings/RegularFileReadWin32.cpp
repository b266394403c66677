#include <windows.h>

#include <algorithm>
#include <string>

#include "settings/RegularFileRead.h"

namespace trevalo {
namespace {

RegularFileRead Unreadable(std::string problem) {
  RegularFileRead result;
  result.outcome = RegularFileRead::Outcome::kUnreadable;
  result.problem = std::move(problem);
  return result;
}

RegularFileRead FromError(DWORD error) {
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return RegularFileRead{};
  return Unreadable("Windows error " + std::to_string(error));
}

std::string TooLarge(std::size_t maxBytes) {
  return "larger than " + std::to_string(maxBytes) + " bytes";
}

}  // namespace

RegularFileRead ReadRegularFile(const std::string& path, std::size_t maxBytes) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return FromError(::GetLastError());
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Unreadable("not a regular file");

  // Others may go on reading, writing or replacing the file while it is read here.
  HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FromError(::GetLastError());
  RegularFileRead result;
  LARGE_INTEGER size{};
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    result = Unreadable("not a regular file");
  } else if (!::GetFileSizeEx(file, &size)) {
    result = FromError(::GetLastError());
  } else if (size.QuadPart < 0 || static_cast<unsigned long long>(size.QuadPart) > maxBytes) {
    result = Unreadable(TooLarge(maxBytes));
  } else {
    result.outcome = RegularFileRead::Outcome::kRead;
    // One byte more than allowed shows a file that grew past the bound since its size was
    // taken.
    std::string& bytes = result.bytes;
    bytes.resize(static_cast<std::size_t>(size.QuadPart) + 1);
    std::size_t done = 0;
    for (;;) {
      if (done == bytes.size()) {
        if (bytes.size() > maxBytes) {
          result = Unreadable(TooLarge(maxBytes));
          break;
        }
        bytes.resize(std::min(bytes.size() * 2, maxBytes + 1));
      }
      DWORD got = 0;
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
      if (!::ReadFile(file, bytes.data() + done, want, &got, nullptr)) {
        result = FromError(::GetLastError());
        break;
      }
      if (got == 0) {
        bytes.resize(done);
        break;
      }
      done += got;
    }
  }
  ::CloseHandle(file);
  return result;
}

}  // namespace trevalo
