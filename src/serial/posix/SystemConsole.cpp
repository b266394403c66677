/*
 * Finds out whether a path is an active console. It gathers tty names from the sysfs console list
 * and from each listed name's own "active" list, then compares their device numbers with the
 * path's.
 */
#include "serial/posix/SystemConsole.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace trevalo {
namespace {

// "tty0 ttyS0" from a sysfs attribute.
std::vector<std::string> Names(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::string> names;
  std::string name;
  while (in >> name) names.push_back(name);
  return names;
}

std::optional<dev_t> DeviceNumber(const DeviceTree& tree, const std::string& name) {
  std::ifstream attribute(tree.sys + "/class/tty/" + name + "/dev");
  unsigned major = 0, minor = 0;
  char colon = 0;
  // The attribute reads as major:minor; when it is absent or malformed, the character node in the
  // tree's dev folder gives the number instead.
  if (attribute >> major >> colon >> minor && colon == ':') return makedev(major, minor);
  struct stat node {};
  if (::stat((tree.dev + "/" + name).c_str(), &node) == 0 && S_ISCHR(node.st_mode)) {
    return node.st_rdev;
  }
  return std::nullopt;
}

}  // namespace

bool IsActiveConsole(const std::string& path, const DeviceTree& tree) {
  struct stat device {};
  // A path that cannot be stat'ed or is not a character device never counts as a console.
  if (::stat(path.c_str(), &device) != 0 || !S_ISCHR(device.st_mode)) return false;
  std::vector<std::string> names = Names(tree.sys + "/class/tty/console/active");
  names.push_back("console");
  // tty0 stands for the virtual terminal in front, which its own "active" names; a few steps
  // at most.
  for (std::size_t i = 0; i < names.size() && i < 16; ++i) {
    // Names added here are visited by the outer loop too, since its bound rereads names.size().
    for (const std::string& shown : Names(tree.sys + "/class/tty/" + names[i] + "/active")) {
      names.push_back(shown);
    }
  }
  for (const std::string& name : names) {
    const std::optional<dev_t> number = DeviceNumber(tree, name);
    // Matching on st_rdev catches links and other nodes that lead to the same tty.
    if (number && *number == device.st_rdev) return true;
  }
  return false;
}

}  // namespace trevalo
