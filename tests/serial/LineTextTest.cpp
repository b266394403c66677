// Line bytes as text: control bytes by name, Windows-1251 letters as letters.
#include "serial/LineText.h"

#include <gtest/gtest.h>

namespace trevalo {
namespace {

TEST(LineBytesText, NamesControlBytesAndDecodesWindows1251) {
  struct Case {
    std::string bytes;
    const char* text;
  } cases[] = {
      {std::string("\x02 0012.34\r\n", 11), "⟨STX⟩ 0012.34⟨CR⟩⟨LF⟩"},
      {std::string("\0\0\3", 3), "⟨NUL⟩⟨NUL⟩⟨ETX⟩"},
      {"\x1b\x1f\x7f", "⟨ESC⟩⟨US⟩⟨DEL⟩"},
      {"\xc2\xe5\xf1 \xed\xe5\xf1\xf2\xe0\xe1\xe8\xeb\xfc\xed\xfb\xe9", "Вес нестабильный"},
      {"\xa8\xb8\xb9", "Ёё№"},
      {"a\x98z", "a⟨98⟩z"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(LineBytesText(c.bytes), c.text) << c.text;
}

}  // namespace
}  // namespace trevalo
