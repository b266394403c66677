#pragma once
// Whether the tests run under Wine rather than on Windows itself.
#include <windows.h>

namespace trevalo::test {

inline bool UnderWine() {
  const HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace trevalo::test
