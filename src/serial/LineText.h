#pragma once
// Line bytes as a technician reads them: Windows-1251 letters as letters, control bytes by
// name in angle brackets (⟨STX⟩, ⟨CR⟩, ⟨LF⟩, ⟨NUL⟩), so a record's framing stays visible.
#include <string>

namespace trevalo {

// UTF-8 text of the bytes. Control bytes 0x00-0x1F and 0x7F are shown by their ASCII names,
// the unassigned 0x98 as ⟨98⟩; every other byte as its Windows-1251 character.
std::string LineBytesText(const std::string& bytes);

}  // namespace trevalo
