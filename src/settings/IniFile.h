#pragma once
// An ini file on disk, read and written by the private-profile rules of IniText.
//
// Only a regular file of at most 16 MiB is read; anything else in its place (a FIFO, a device,
// a directory) or a file that cannot be read reads as empty, and is never written over. A
// write reads the file once, applies all its changes and replaces the file in one step (new
// text written beside it, then renamed over it), so a crash never leaves a half-written file;
// writers in other copies of the program wait for each other, so the last write of a key wins.
// A failed write raises EIniFileException("Unable to write to <path>").
#include <cstdint>
#include <optional>
#include <string>

#include "settings/IniText.h"
#include "settings/RegularFileRead.h"
#include "settings/ReplaceFile.h"

namespace trevalo {

class IniFile {
 public:
  explicit IniFile(std::string path);

  const std::string& Path() const { return path_; }

  // The file's text, read once for many reads; empty when the file is missing or unreadable
  // (read.outcome tells which).
  struct Contents {
    IniText text;
    RegularFileRead read;  // without its bytes
  };
  Contents Read() const;

  // The key's value, or nothing when the file, section or key is missing.
  std::optional<std::string> ReadValue(const std::string& section, const std::string& key) const;
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const;
  std::int32_t ReadInteger(const std::string& section, const std::string& key,
                           std::int32_t defaultValue) const;
  bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;

  // All the changes in one replace of the file.
  void Write(const IniChanges& changes);
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, std::int32_t value);
  void WriteBool(const std::string& section, const std::string& key, bool value);
  // Removes the key's line; a section left with nothing in it goes too, so that adding a key
  // and deleting it again leaves the file as it was. A missing file or key changes nothing.
  void DeleteKey(const std::string& section, const std::string& key);

 private:
  // Makes the file's missing folders, before the first write into them.
  void MakeFolder() const;
  // The text as read, under the lock of the update; raises when the file cannot be read.
  IniText ReadForUpdate() const;
  void Replace(const IniText& text, const FileUpdateLock& lock);

  std::string path_;
};

}  // namespace trevalo
