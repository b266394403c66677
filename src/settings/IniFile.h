#pragma once
// An ini file read and written by the Windows private-profile rules, so that files written by
// either system read the same on both.
//
// Reading: section and key names match without regard to ASCII case (the first matching
// section and key win); a missing file, section or key gives the default and creates nothing;
// values are cut at 2047 characters, then blanks around them and one pair of enclosing single
// or double quotes are dropped. Integers: decimal, or hexadecimal after "0x", "0X" or "$";
// anything else (empty, not a number, out of 32-bit range) is the default. Booleans are
// integers, non-zero true.
//
// Writing replaces a value in place, adds a missing key at the end of its section and a
// missing section at the end of the file, and leaves everything else (unknown keys, sections,
// comments) alone. Each write replaces the file in one step (new text written beside it, then
// renamed over it), so a crash never leaves a half-written file; writers in other copies of
// the program wait for each other, so the last write of a key wins. A failed write raises
// EIniFileException("Unable to write to <path>").
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace trevalo {

class IniFile {
 public:
  explicit IniFile(std::string path);

  const std::string& Path() const { return path_; }

  // The key's value, or nothing when the file, section or key is missing.
  std::optional<std::string> ReadValue(const std::string& section, const std::string& key) const;
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const;
  std::int32_t ReadInteger(const std::string& section, const std::string& key,
                           std::int32_t defaultValue) const;
  bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;

  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, std::int32_t value);
  void WriteBool(const std::string& section, const std::string& key, bool value);
  // Removes the key's line; a section left with nothing in it goes too, so that adding a key
  // and deleting it again leaves the file as it was. A missing file or key changes nothing.
  void DeleteKey(const std::string& section, const std::string& key);

 private:
  // Replaces the file with these lines, each ended by CR LF.
  void Store(const std::vector<std::string>& lines) const;
  std::string path_;
};

// The private-profile integer rule on a value already read (exposed for tests).
std::int32_t ParseProfileInteger(const std::string& value, std::int32_t defaultValue);

}  // namespace trevalo
