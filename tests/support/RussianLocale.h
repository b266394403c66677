#pragma once
// The Russian locale for tests of what a Russian desktop changes (the decimal comma, the
// system's messages in Russian). Machines often have only the C locale: then it is built once
// with localedef into a folder of its own, which LOCPATH points this process and the programs
// it starts to. POSIX only.
#include <string>

namespace trevalo::test {

inline constexpr const char* kRussianLocale = "ru_RU.UTF-8";

// "" once kRussianLocale can be set; otherwise why it cannot, for the test to skip with.
std::string ProvideRussianLocale();

}  // namespace trevalo::test
