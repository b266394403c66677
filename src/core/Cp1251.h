#pragma once
// Windows-1251, the code page of the program's own words in the results file and of the
// scale's text. The window shows these bytes decoded; source files stay UTF-8.
#include <string>

namespace trevalo {

std::string Cp1251ToUtf8(const std::string& bytes);
// Characters with no Windows-1251 form become '?'.
std::string Utf8ToCp1251(const std::string& utf8);

}  // namespace trevalo
