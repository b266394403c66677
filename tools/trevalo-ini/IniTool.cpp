#include "IniTool.h"

#include <ostream>

#include "core/Errors.h"
#include "settings/IniFile.h"

namespace trevalo {
namespace {

constexpr const char* kUsage =
    "usage: trevalo-ini get FILE SECTION KEY\n"
    "       trevalo-ini get-int FILE SECTION KEY DEFAULT\n"
    "       trevalo-ini set FILE SECTION KEY VALUE\n"
    "       trevalo-ini delete FILE SECTION KEY\n";

constexpr const char* kHelp =
    "Reads and writes keys of Trevalo's settings file (Trevalo.ini) by the program's own rules:\n"
    "the same case-blind matching of sections and keys, the same numbers, the same write lock,\n"
    "so that a script and a running program never lose each other's changes.\n"
    "\n"
    "  get       print the key's value; exit status 1 when the key is missing\n"
    "  get-int   print the key's value as the program reads a number, or DEFAULT\n"
    "  set       write the key, creating the file and the section as needed\n"
    "  delete    remove the key\n"
    "  -h, --help  this text\n"
    "\n"
    "Exit status: 0 done, 1 a missing key or a failed write, 2 bad arguments.\n"
    "\n"
    "Example: trevalo-ini set ~/.config/trevalo/Trevalo.ini Ports COM3 /dev/ttyUSB0\n";

int Usage(std::ostream& err) {
  err << kUsage;
  return 2;
}

}  // namespace

int RunIniTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return Usage(err);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    // The usage lines in the form help2man reads as a synopsis.
    out << "Usage: trevalo-ini get FILE SECTION KEY\n"
           "  or:  trevalo-ini get-int FILE SECTION KEY DEFAULT\n"
           "  or:  trevalo-ini set FILE SECTION KEY VALUE\n"
           "  or:  trevalo-ini delete FILE SECTION KEY\n\n"
        << kHelp;
    return 0;
  }
  const std::string& verb = args[0];
  const std::size_t wanted = verb == "get" || verb == "delete"    ? 4
                             : verb == "get-int" || verb == "set" ? 5
                                                                  : 0;
  if (wanted == 0 || args.size() != wanted) return Usage(err);
  IniFile ini(args[1]);
  const std::string& section = args[2];
  const std::string& key = args[3];

  if (verb == "get") {
    const auto value = ini.ReadValue(section, key);
    if (!value) return 1;
    out << *value << '\n';
    return 0;
  }
  if (verb == "get-int") {
    // The default must itself be a number, or the caller could not tell it from a value.
    const std::string& fallback = args[4];
    const std::int32_t parsedDefault = ParseProfileInteger(fallback, 0);
    if (ParseProfileInteger(fallback, 1) != parsedDefault) return Usage(err);
    out << ini.ReadInteger(section, key, parsedDefault) << '\n';
    return 0;
  }
  try {
    if (verb == "set") {
      ini.WriteString(section, key, args[4]);
    } else {
      ini.DeleteKey(section, key);
    }
  } catch (const AppError& error) {
    err << "trevalo-ini: " << error.what() << '\n';
    return 1;
  }
  return 0;
}

}  // namespace trevalo
