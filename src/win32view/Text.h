#pragma once
// The program's texts are UTF-8; the system's wide calls take UTF-16.
#include <string>

namespace trevalo::win32 {

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);
// Lines ended by "\n" as an edit control shows them, ended by "\r\n".
std::wstring WithCrLf(const std::wstring& text);

}  // namespace trevalo::win32
