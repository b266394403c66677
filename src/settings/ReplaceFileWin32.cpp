#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

#include "settings/ReplaceFile.h"
#include "settings/TemporaryName.h"

namespace trevalo {
namespace {

std::atomic<unsigned> temporaryCounter{0};

// How long a write waits for another writer of the same file; one write takes milliseconds.
constexpr unsigned kLockWaitMs = 2000;

std::string NewTemporaryName(const std::string& target) {
  return TemporaryName(target, ::GetCurrentProcessId(), temporaryCounter++);
}

bool ProcessRuns(DWORD pid) {
  HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (process == nullptr) return ::GetLastError() != ERROR_INVALID_PARAMETER;
  const bool runs = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  ::CloseHandle(process);
  return runs;
}

std::size_t LastSeparator(const std::string& path) {
  return path.find_last_of("\\/");
}

bool WriteAndFlush(HANDLE file, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
      return false;
    }
    done += written;
  }
  return ::FlushFileBuffers(file) != 0;
}

// Rewrites the file where it stands: new text over the old from the start, then the rest cut
// off. A kill in between leaves the new text with a tail of the old, never an empty file.
bool RewriteInPlace(const std::string& path, const std::string& bytes) {
  HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = ::GetFileType(file) == FILE_TYPE_DISK && WriteAndFlush(file, bytes);
  if (ok) ok = ::SetEndOfFile(file) != 0 && ::FlushFileBuffers(file) != 0;
  if (!::CloseHandle(file)) ok = false;
  return ok;
}

}  // namespace

bool ReplaceFileContents(const std::string& path, const std::string& bytes) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    return false;
  }
  const std::string temporary = NewTemporaryName(path);
  HANDLE file = ::CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // A folder that refuses new files around a file that may be written.
    return exists && ::GetLastError() == ERROR_ACCESS_DENIED && RewriteInPlace(path, bytes);
  }
  const bool written = WriteAndFlush(file, bytes);
  const bool closed = ::CloseHandle(file) != 0;
  // The old file's attributes (hidden, system, ...) explicitly, since not every ReplaceFile
  // carries them over (Wine's does not).
  const DWORD kept = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                     FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  const bool attributed = !exists || (attributes & kept) == 0 ||
                          ::SetFileAttributesA(temporary.c_str(), attributes & kept) != 0;
  bool replaced = false;
  if (written && closed && attributed) {
    // ReplaceFile also gives the new file the old one's access list; a first save has
    // nothing to keep.
    replaced = exists ? ::ReplaceFileA(path.c_str(), temporary.c_str(), nullptr,
                                       REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
                      : ::MoveFileExA(temporary.c_str(), path.c_str(),
                                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }
  if (!replaced) ::DeleteFileA(temporary.c_str());
  return replaced;
}

void RemoveLeftoverTemporaries(const std::string& path) {
  const std::size_t separator = LastSeparator(path);
  const std::string directory =
      separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
  const std::string fileName = separator == std::string::npos ? path : path.substr(separator + 1);
  WIN32_FIND_DATAA found{};
  HANDLE search = ::FindFirstFileA((path + ".*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::uint64_t owner = TemporaryOwner(found.cFileName, fileName, true);
    // This process's own files are in use by its other threads.
    if (owner == 0 || owner > 0xFFFFFFFFu || owner == ::GetCurrentProcessId() ||
        ProcessRuns(static_cast<DWORD>(owner))) {
      continue;
    }
    ::DeleteFileA((directory + found.cFileName).c_str());
  } while (::FindNextFileA(search, &found));
  ::FindClose(search);
}

FileUpdateLock::FileUpdateLock(const std::string& path) {
  // A mutex named after the file's full path, letter case folded as the file system does.
  char full[MAX_PATH * 4];
  const DWORD length = ::GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  const std::string name = length > 0 && length < sizeof full ? std::string(full, length) : path;
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : name) {
    const char folded = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    hash = (hash ^ static_cast<unsigned char>(folded)) * 1099511628211ull;
  }
  char mutexName[64];
  std::snprintf(mutexName, sizeof mutexName, "Local\\Trevalo.ini.%016llx",
                static_cast<unsigned long long>(hash));
  HANDLE mutex = ::CreateMutexA(nullptr, FALSE, mutexName);
  if (mutex == nullptr) return;
  // An abandoned mutex (its owner died mid-write) is owned now all the same. A holder that
  // never lets go must not hang this program: after the bound it writes without the lock.
  const DWORD waited = ::WaitForSingleObject(mutex, kLockWaitMs);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    ::CloseHandle(mutex);
    return;
  }
  handle_ = mutex;
}

FileUpdateLock::~FileUpdateLock() {
  if (handle_ == nullptr) return;
  ::ReleaseMutex(static_cast<HANDLE>(handle_));
  ::CloseHandle(static_cast<HANDLE>(handle_));
}

bool FileUpdateLock::Held() const {
  return handle_ != nullptr;
}

}  // namespace trevalo
