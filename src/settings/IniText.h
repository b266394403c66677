#pragma once
// The text of an ini file, read and changed by the Windows private-profile rules, so that
// files written by either system read the same on both.
//
// Reading: section and key names match without regard to ASCII case (the first matching
// section and key win); a missing section or key gives the default; values are cut at 2047
// characters, then blanks around them and one pair of enclosing single or double quotes are
// dropped. Integers: decimal, or hexadecimal after "0x", "0X" or "$"; anything else (empty,
// not a number, out of 32-bit range) is the default. Booleans are integers, non-zero true.
//
// Writing replaces a value in place, adds a missing key at the end of its section and a
// missing section at the end of the text, and leaves everything else (unknown keys, sections,
// comments) alone.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace trevalo {

class IniText {
 public:
  IniText() = default;
  // LF and CR LF both end a line.
  explicit IniText(const std::string& bytes);

  // The key's value, or nothing when the section or key is missing.
  std::optional<std::string> Value(const std::string& section, const std::string& key) const;
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const;
  std::int32_t ReadInteger(const std::string& section, const std::string& key,
                           std::int32_t defaultValue) const;
  bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;

  void Set(const std::string& section, const std::string& key, const std::string& value);
  // Removes the key's line, and its section when nothing else is left in it; false when
  // there was no such key.
  bool Delete(const std::string& section, const std::string& key);

  // Every line ended by CR LF.
  std::string Bytes() const;

 private:
  std::vector<std::string> lines_;
};

// One key's new value, as a save gathers them before the file is rewritten once.
struct IniEntry {
  std::string section;
  std::string key;
  std::string value;
};

// The writes of one save, in their order, in the texts the file will hold.
class IniChanges {
 public:
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, std::int32_t value);
  void WriteBool(const std::string& section, const std::string& key, bool value);

  const std::vector<IniEntry>& Entries() const { return entries_; }
  void ApplyTo(IniText& text) const;

 private:
  std::vector<IniEntry> entries_;
};

// The private-profile integer rule on a value already read (exposed for tests).
std::int32_t ParseProfileInteger(const std::string& value, std::int32_t defaultValue);

}  // namespace trevalo
