#include "settings/TemporaryName.h"

#include <algorithm>

namespace trevalo {
namespace {

constexpr std::string_view kSuffix = ".tmp";

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool Same(std::string_view a, std::string_view b, bool ignoreCase) {
  if (!ignoreCase) return a == b;
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

// A run of 1 to 10 decimal digits, its value.
bool Decimal(std::string_view digits, std::uint64_t& value) {
  if (digits.empty() || digits.size() > 10) return false;
  value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return true;
}

}  // namespace

std::string TemporaryName(const std::string& target, std::uint64_t processId, unsigned counter) {
  return target + "." + std::to_string(processId) + "." + std::to_string(counter) +
         std::string(kSuffix);
}

std::uint64_t TemporaryOwner(std::string_view name, std::string_view fileName, bool ignoreCase) {
  if (name.size() <= fileName.size() + 1 + kSuffix.size() ||
      !Same(name.substr(0, fileName.size()), fileName, ignoreCase) ||
      name[fileName.size()] != '.' ||
      !Same(name.substr(name.size() - kSuffix.size()), kSuffix, ignoreCase)) {
    return 0;
  }
  std::string_view middle = name.substr(fileName.size() + 1);
  middle.remove_suffix(kSuffix.size());
  const std::size_t dot = middle.find('.');
  if (dot == std::string_view::npos) return 0;
  std::uint64_t pid = 0, counter = 0;
  if (!Decimal(middle.substr(0, dot), pid) || !Decimal(middle.substr(dot + 1), counter)) return 0;
  return pid;
}

}  // namespace trevalo
