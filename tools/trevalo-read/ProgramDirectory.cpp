/*
 * Finds the running executable's directory from the module name on Windows or the /proc/self/exe
 * link elsewhere, falling back to argv0; DirectoryOf keeps everything up to and including the last
 * slash or backslash.
 */
#include "ProgramDirectory.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace trevalo::cli {
namespace {

std::string DirectoryOf(const std::string& file) {
  const std::size_t slash = file.find_last_of("/\\");
  return slash == std::string::npos ? "./" : file.substr(0, slash + 1);
}

}  // namespace

std::string ProgramDirectory(const char* argv0) {
#ifdef _WIN32
  char path[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  if (n > 0 && n < sizeof path) return DirectoryOf(std::string(path, n));
#else
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path);
  // A result that fills the whole buffer may have been cut short, so only a shorter one is used.
  if (n > 0 && static_cast<std::size_t>(n) < sizeof path) {
    return DirectoryOf(std::string(path, static_cast<std::size_t>(n)));
  }
#endif
  return DirectoryOf(argv0 != nullptr ? argv0 : "");
}

}  // namespace trevalo::cli
