#pragma once
// Replacing a file's contents in one step, so that a crash leaves either the old file or the
// new one, never a mix or an empty file.
#include <string>

namespace trevalo {

// Writes bytes to a new file beside path, flushes it to disk and renames it over path
// (through a symbolic link, onto its target). Returns false, leaving the old file as it was,
// when any step fails or when path is a directory or a file the process may not write.
bool ReplaceFileContents(const std::string& path, const std::string& bytes);

// Keeps other writers of the file at path (other copies of the program, other threads) out
// while it lives, so that a read, change and replace of the file is never undone by another
// writer's replace made from an older text. Takes no file of its own; where the lock cannot be
// had within two seconds, the caller goes on without it.
class FileUpdateLock {
 public:
  explicit FileUpdateLock(const std::string& path);
  ~FileUpdateLock();
  FileUpdateLock(const FileUpdateLock&) = delete;
  FileUpdateLock& operator=(const FileUpdateLock&) = delete;

 private:
#ifdef _WIN32
  void* handle_ = nullptr;  // the named mutex
#else
  int fd_ = -1;  // the locked directory
#endif
};

}  // namespace trevalo
