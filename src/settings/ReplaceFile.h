#pragma once
// Replacing a file's contents in one step, so that a crash leaves either the old file or the
// new one, never a mix or an empty file.
#include <string>

namespace trevalo {

// Writes bytes to a new file beside path ("<path>.<process id>.<n>.tmp"), flushes it to disk
// and renames it over path (through a symbolic link, onto its target). The new file takes the
// old one's owner, group and permission bits (on Windows its attributes and access list).
// Where the directory refuses new files but the file itself may be written, or where the old
// owner cannot be given to a new file, the file is rewritten where it stands instead: that
// keeps it and its owner, but is not one step. Returns false, leaving the old file as it was,
// when any step fails or when path is not a regular file or is one the process may not write.
bool ReplaceFileContents(const std::string& path, const std::string& bytes);

// Removes the temporary files beside path that a replace cut short by a kill left behind:
// those of the naming above whose process no longer runs. Call it only while holding the
// FileUpdateLock, so that no other writer's file of the moment is taken.
void RemoveLeftoverTemporaries(const std::string& path);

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

  // Whether the lock was had, or the wait for it given up.
  bool Held() const;

 private:
#ifdef _WIN32
  void* handle_ = nullptr;  // the named mutex
#else
  int fd_ = -1;  // the locked directory
#endif
};

}  // namespace trevalo
