#pragma once
// One open of the results file for appending, held by no other writer while it lasts.
#include <cstddef>
#include <string>

namespace trevalo {

class DataFile {
 public:
  DataFile() = default;
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;
  ~DataFile();

  // Opens an existing file or creates it empty; false when neither works.
  bool OpenAlways(const std::string& path);
  // Writes the bytes at the end of the file in one call (the rest of a short write follows);
  // false when the whole record cannot be written, and then the file is cut back to the length
  // it had before.
  bool Append(const char* bytes, std::size_t length);

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

// Once at start-up: a file size limit makes writes fail (EFBIG on POSIX) instead of ending the
// program. Nothing to do on Windows.
void KeepRunningPastFileSizeLimit();

}  // namespace trevalo
