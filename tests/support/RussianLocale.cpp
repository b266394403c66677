#include "support/RussianLocale.h"

#include <fcntl.h>
#include <locale.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

extern char** environ;

namespace trevalo::test {
namespace {

namespace fs = std::filesystem;

bool LocaleWorks() {
  const locale_t locale = ::newlocale(LC_ALL_MASK, kRussianLocale, static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return false;
  ::freelocale(locale);
  return true;
}

// localedef's output folder for the locale; "" and the reason when it cannot be built.
std::string Build(const fs::path& into, std::string& why) {
  std::vector<std::string> args = {"localedef", "-i", "ru_RU", "-f", "UTF-8", into.string()};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned = ::posix_spawnp(&pid, "localedef", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    why = std::string("localedef cannot run: ") + std::strerror(spawned);
    return {};
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // localedef ends with 1 on mere warnings; the locale is there all the same.
  std::error_code ec;
  if (!fs::exists(into / "LC_CTYPE", ec)) {
    why = "localedef made no " + std::string(kRussianLocale) + " (status " +
          std::to_string(status) + "; is the locales package's ru_RU source there?)";
    return {};
  }
  return into.string();
}

}  // namespace

std::string ProvideRussianLocale() {
  if (LocaleWorks()) return "";
  std::error_code ec;
  const fs::path root = fs::temp_directory_path(ec) / "trevalo-test-locales";
  const fs::path target = root / kRussianLocale;
  if (!fs::exists(target / "LC_CTYPE", ec)) {
    fs::create_directories(root, ec);
    // Built aside and renamed into place, so that tests running at once never see half of it.
    const fs::path building = root / ("building-" + std::to_string(::getpid()));
    fs::remove_all(building, ec);
    std::string why;
    if (Build(building, why).empty()) {
      fs::remove_all(building, ec);
      return why;
    }
    fs::rename(building, target, ec);
    fs::remove_all(building, ec);  // another test put it in place first
  }
  ::setenv("LOCPATH", root.c_str(), 1);
  if (!LocaleWorks()) return std::string(kRussianLocale) + " does not load from " + root.string();
  return "";
}

}  // namespace trevalo::test
