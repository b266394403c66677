#include "core/AppPaths.h"

namespace trevalo {
namespace {
std::string& Directory() {
  static std::string directory = "./";
  return directory;
}
}  // namespace

const std::string& ExecutableDirectory() { return Directory(); }

void SetExecutableDirectory(std::string directoryWithSeparator) {
  if (!directoryWithSeparator.empty() && directoryWithSeparator.back() != '/' &&
      directoryWithSeparator.back() != '\\') {
    directoryWithSeparator += '/';
  }
  Directory() = std::move(directoryWithSeparator);
}

std::string SettingsFilePath() { return ExecutableDirectory() + "Trevalo.ini"; }

}  // namespace trevalo
