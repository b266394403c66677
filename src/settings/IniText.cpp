#include "settings/IniText.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace trevalo {
namespace {

// GetPrivateProfileString's 2048-character buffer holds 2047 characters and the terminator.
constexpr std::size_t kMaxValueLength = 2047;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
  a = Trim(a);
  b = Trim(b);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// Lines without their line ends; LF and CR LF both end a line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::size_t stop = end;
    if (stop > start && text[stop - 1] == '\r') --stop;
    lines.emplace_back(text, start, stop - start);
    start = end + 1;
  }
  return lines;
}

// The name of a section header line ("[name]"), or nothing.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  const std::size_t close = line.rfind(']');
  if (close == std::string_view::npos || close == 0) return std::nullopt;
  return Trim(line.substr(1, close - 1));
}

// A "key=value" line: the key, and the raw text after the first '='. Comments and lines
// without '=' are not key lines.
bool SplitKeyLine(std::string_view line, std::string_view& key, std::string_view& rawValue) {
  const std::string_view trimmed = Trim(line);
  if (trimmed.empty() || trimmed.front() == ';') return false;
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  key = Trim(line.substr(0, eq));
  rawValue = line.substr(eq + 1);
  return true;
}

bool IsBlankLine(std::string_view line) {
  return Trim(line).empty();
}

// Where a section lives in the lines: its header and the line after its last line.
struct SectionSpan {
  std::size_t header = 0;
  std::size_t end = 0;
};

std::optional<SectionSpan> FindSection(const std::vector<std::string>& lines,
                                       const std::string& section) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto name = SectionName(lines[i]);
    if (!name || !SameName(*name, section)) continue;
    std::size_t end = i + 1;
    while (end < lines.size() && !SectionName(lines[end])) ++end;
    return SectionSpan{i, end};
  }
  return std::nullopt;
}

std::optional<std::size_t> FindKey(const std::vector<std::string>& lines, const SectionSpan& span,
                                   const std::string& key) {
  for (std::size_t i = span.header + 1; i < span.end; ++i) {
    std::string_view name, raw;
    if (SplitKeyLine(lines[i], name, raw) && SameName(name, key)) return i;
  }
  return std::nullopt;
}

// The value as the private-profile functions return it: cut, blanks dropped, then one pair
// of enclosing quotes dropped.
std::string CleanValue(std::string_view raw) {
  if (raw.size() > kMaxValueLength) raw = raw.substr(0, kMaxValueLength);
  raw = Trim(raw);
  if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') && raw.back() == raw.front()) {
    raw = raw.substr(1, raw.size() - 2);
  }
  return std::string(raw);
}

// A line break inside a name or value would split it into lines of its own and could plant
// keys in the file; such characters are dropped.
std::string WithoutLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '\r' && c != '\n') out += c;
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::int32_t ParseProfileInteger(const std::string& value, std::int32_t defaultValue) {
  std::string_view text = Trim(value);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  bool hex = false;
  if (!text.empty() && text.front() == '$') {
    hex = true;
    text.remove_prefix(1);
  } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    hex = true;
    text.remove_prefix(2);
  }
  if (text.empty()) return defaultValue;

  std::uint64_t magnitude = 0;
  for (char c : text) {
    const int digit = hex ? HexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (digit < 0) return defaultValue;
    magnitude = magnitude * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
    // Hexadecimal fills 32 bits as two's complement; decimal must fit a signed 32-bit value.
    const std::uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    if (magnitude > limit) return defaultValue;
  }
  auto bits = static_cast<std::uint32_t>(magnitude);
  if (negative) bits = 0u - bits;
  return static_cast<std::int32_t>(bits);
}

IniText::IniText(const std::string& bytes) : lines_(SplitLines(bytes)) {}

std::optional<std::string> IniText::Value(const std::string& section,
                                          const std::string& key) const {
  const auto span = FindSection(lines_, section);
  if (!span) return std::nullopt;
  const auto at = FindKey(lines_, *span, key);
  if (!at) return std::nullopt;
  std::string_view name, raw;
  SplitKeyLine(lines_[*at], name, raw);
  return CleanValue(raw);
}

std::string IniText::ReadString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const {
  return Value(section, key).value_or(defaultValue);
}

std::int32_t IniText::ReadInteger(const std::string& section, const std::string& key,
                                  std::int32_t defaultValue) const {
  return ParseProfileInteger(ReadString(section, key, ""), defaultValue);
}

bool IniText::ReadBool(const std::string& section, const std::string& key,
                       bool defaultValue) const {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniText::Set(const std::string& section, const std::string& key, const std::string& value) {
  const std::string keyLine = WithoutLineBreaks(key) + "=" + WithoutLineBreaks(value);
  if (const auto span = FindSection(lines_, section)) {
    if (const auto at = FindKey(lines_, *span, key)) {
      lines_[*at] = keyLine;
    } else {
      // After the section's last line that holds anything, before its trailing blank lines.
      std::size_t insertAt = span->end;
      while (insertAt > span->header + 1 && IsBlankLine(lines_[insertAt - 1])) --insertAt;
      lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), keyLine);
    }
  } else {
    if (!lines_.empty() && !IsBlankLine(lines_.back())) lines_.emplace_back();
    lines_.push_back("[" + WithoutLineBreaks(section) + "]");
    lines_.push_back(keyLine);
  }
}

bool IniText::Delete(const std::string& section, const std::string& key) {
  const auto span = FindSection(lines_, section);
  if (!span) return false;
  const auto at = FindKey(lines_, *span, key);
  if (!at) return false;

  bool sectionEmpty = true;
  for (std::size_t i = span->header + 1; i < span->end; ++i) {
    if (i != *at && !IsBlankLine(lines_[i])) sectionEmpty = false;
  }
  if (sectionEmpty) {
    // The blank line that was put before a section added at the end goes with it.
    std::size_t from = span->header;
    if (span->end == lines_.size() && from > 0 && IsBlankLine(lines_[from - 1])) --from;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(from),
                 lines_.begin() + static_cast<std::ptrdiff_t>(span->end));
  } else {
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*at));
  }
  return true;
}

std::string IniText::Bytes() const {
  std::string out;
  for (const std::string& line : lines_) {
    out += line;
    out += "\r\n";
  }
  return out;
}

void IniChanges::WriteString(const std::string& section, const std::string& key,
                             const std::string& value) {
  entries_.push_back({section, key, value});
}

void IniChanges::WriteInteger(const std::string& section, const std::string& key,
                              std::int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void IniChanges::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void IniChanges::ApplyTo(IniText& text) const {
  for (const IniEntry& entry : entries_) text.Set(entry.section, entry.key, entry.value);
}

}  // namespace trevalo
