// The Win32 window's pieces that need no display: the places at the monitor's DPI, the texts as
// the system's wide calls take them, the state line's cut, the dialogs' and boxes' texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "form/Controls.h"
#include "win32view/Dpi.h"
#include "win32view/MessageBoxes.h"
#include "win32view/SaveDialog.h"
#include "win32view/StateLine.h"
#include "win32view/Text.h"

namespace trevalo::win32 {
namespace {

TEST(Win32DpiTest, PlacesAreTheTablesAt96DpiAndScaleEdgeByEdge) {
  for (const ControlSpec& spec : ControlTable()) {
    EXPECT_EQ(Scaled(spec.place, 96), spec.place) << spec.name;
  }
  struct Case {
    int dpi;
    ControlRect place;
    ControlRect expected;
  };
  const Case cases[] = {
      {120, {8, 8, 321, 473}, {10, 10, 401, 591}},   // 125 %
      {144, {8, 8, 321, 473}, {12, 12, 482, 710}},   // 150 %: 493.5 rounds up
      {192, {24, 84, 121, 25}, {48, 168, 242, 50}},  // 200 %
      {144, {278, 360, 21, 21}, {417, 540, 32, 32}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Scaled(c.place, c.dpi), c.expected) << c.dpi;
  }
}

TEST(Win32DpiTest, ScaledNeighboursStayJoined) {
  // Rounding each width on its own would open gaps or overlaps between touching controls.
  for (int dpi : {96, 110, 120, 144, 168, 192, 240}) {
    for (int left = 0; left < 40; ++left) {
      const ControlRect a{left, 0, 7, 5};
      const ControlRect b{left + 7, 5, 13, 9};
      const ControlRect sa = Scaled(a, dpi);
      const ControlRect sb = Scaled(b, dpi);
      EXPECT_EQ(sa.left + sa.width, sb.left) << dpi << " " << left;
      EXPECT_EQ(sa.top + sa.height, sb.top) << dpi << " " << left;
    }
  }
}

TEST(Win32TextTest, Utf8AndUtf16CarryEveryCharacterBothWays) {
  const std::string texts[] = {"", "COM порт", "Непреывный", "→ ← ✕", "весы \xF0\x9F\x98\x80 ok"};
  for (const std::string& text : texts) {
    EXPECT_EQ(Utf8(Wide(text)), text);
  }
  EXPECT_EQ(Wide("Весы"), L"\u0412\u0435\u0441\u044B");
  // A character beyond the basic plane is a surrogate pair.
  EXPECT_EQ(Wide("\xF0\x9F\x98\x80").size(), 2u);
}

TEST(Win32TextTest, LinesEndInCrLfForTheEditControlOnce) {
  EXPECT_EQ(WithCrLf(L"a\nb\n"), L"a\r\nb\r\n");
  EXPECT_EQ(WithCrLf(L"\nb"), L"\r\nb");
  EXPECT_EQ(WithCrLf(L"a\r\nb"), L"a\r\nb");
  EXPECT_EQ(WithCrLf(L"a\n\nb"), L"a\r\n\r\nb");
  EXPECT_EQ(WithCrLf(L""), L"");
}

int Characters(const std::wstring& text) {
  return static_cast<int>(text.size());
}

TEST(Win32StateLineTest, ALongRowKeepsItsStartAndEndAroundTheCut) {
  const std::wstring path = L"//./COM12 USB Serial Port (COM12)";
  EXPECT_EQ(ElideMiddle(path, Characters(path), Characters), path);
  EXPECT_EQ(ElideMiddle(path, 100, Characters), path);
  const std::wstring cut = ElideMiddle(path, 11, Characters);
  EXPECT_EQ(cut, L"//./C\u2026OM12)");
  EXPECT_EQ(ElideMiddle(L"abcdef", 5, Characters), L"ab\u2026ef");
  // Nothing fits beside the ellipsis: the ellipsis alone.
  EXPECT_EQ(ElideMiddle(path, 1, Characters), L"\u2026");
  EXPECT_EQ(ElideMiddle(path, 0, Characters), L"\u2026");
}

TEST(Win32StateLineTest, TheCutFitsWhatTheMeasureSays) {
  // Wide letters: a measure that is not one per character.
  const auto measure = [](const std::wstring& text) {
    int width = 0;
    for (wchar_t c : text) width += c == L'W' ? 3 : 1;
    return width;
  };
  const std::wstring text = L"WWWWabcdefWWWW";
  for (int width = 1; width < measure(text); ++width) {
    const std::wstring cut = ElideMiddle(text, width, measure);
    EXPECT_LE(measure(cut), std::max(width, 1)) << width;
    EXPECT_NE(cut.find(L'\u2026'), std::wstring::npos) << width;
  }
}

TEST(Win32DialogTextTest, TheSaveDialogsFilterIsNulSeparatedPairs) {
  using namespace std::string_literals;
  EXPECT_EQ(DialogFilter("Текстовые документы (*.txt)|*.txt"),
            L"Текстовые документы (*.txt)\0*.txt\0\0"s);
  EXPECT_EQ(DialogFilter("A|*.a;*.b|B|*.*"), L"A\0*.a;*.b\0B\0*.*\0\0"s);
  EXPECT_EQ(NativeFolder("C:/data/Весы"), L"C:\\data\\Весы");
}

TEST(Win32DialogTextTest, TheDetailIsTheBoxsSecondParagraph) {
  EXPECT_EQ(BoxText(L"Ошибка открытия порта COM3", L""), L"Ошибка открытия порта COM3");
  EXPECT_EQ(BoxText(L"Ошибка открытия порта COM3", L"Отказано в доступе."),
            L"Ошибка открытия порта COM3\n\nОтказано в доступе.");
}

}  // namespace
}  // namespace trevalo::win32
