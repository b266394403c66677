#include <windows.h>

#include "results/DataFile.h"

namespace trevalo {

DataFile::~DataFile() {
  if (handle_ != nullptr) ::CloseHandle(static_cast<HANDLE>(handle_));
}

bool DataFile::OpenAlways(const std::string& path) {
  // Read and write, no sharing (a file another program holds open cannot be opened), no
  // security attributes, opened or created empty, no attributes or flags, no template.
  HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                              0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  handle_ = file;
  return true;
}

bool DataFile::Append(const char* bytes, std::size_t length) {
  if (handle_ == nullptr) return false;
  HANDLE file = static_cast<HANDLE>(handle_);
  // The file is open without sharing, so this is where the record starts and nobody else's
  // record can follow it.
  LARGE_INTEGER before{};
  if (!::SetFilePointerEx(file, LARGE_INTEGER{}, &before, FILE_END)) return false;
  // One WriteFile carries the record; a disk file takes it whole or fails. Should it take
  // only part, the rest follows; a record that cannot be finished is cut off again, so the
  // next record does not run on from a half line.
  do {
    const DWORD chunk = length > MAXDWORD ? MAXDWORD : static_cast<DWORD>(length);
    DWORD written = 0;
    if (!::WriteFile(file, bytes, chunk, &written, nullptr) || (written == 0 && chunk != 0)) {
      if (::SetFilePointerEx(file, before, nullptr, FILE_BEGIN)) ::SetEndOfFile(file);
      return false;
    }
    bytes += written;
    length -= written;
  } while (length > 0);
  return true;
}

void KeepRunningPastFileSizeLimit() {}

}  // namespace trevalo
