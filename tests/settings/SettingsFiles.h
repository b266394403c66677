#pragma once
// Checks on the settings file shared by the settings tests.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/Errors.h"

namespace trevalo::test {

// The names in a folder, sorted.
inline std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// "" when write raised "Unable to write to <path>", else what happened instead.
inline std::string UnableToWrite(const std::function<void()>& write, const std::string& path) {
  try {
    write();
    return "the write succeeded";
  } catch (const EIniFileException& e) {
    const std::string expected = "Unable to write to " + path;
    return e.what() == expected ? "" : "raised \"" + std::string(e.what()) + "\"";
  }
}

}  // namespace trevalo::test
