#pragma once
// trevalo-ini: single keys of Trevalo.ini read and written from scripts by the program's own
// rules (IniFile), so that scripts never need a second copy of them.
#include <iosfwd>
#include <string>
#include <vector>

namespace trevalo {

// args without the program name. Exit status: 0 done; 1 the key is missing (get) or the file
// could not be written; 2 the words of the call are wrong.
int RunIniTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace trevalo
