#pragma once
// The state line's texts: the device's row cut in its middle to fit (a long path keeps its
// start and its end), the whole text in its tip.
#include <functional>
#include <string>

namespace trevalo::win32 {

// text as it fits width, measured by width: whole when it fits, else its start and end around
// "…", as much of both as fits.
std::wstring ElideMiddle(const std::wstring& text, int width,
                         const std::function<int(const std::wstring&)>& measure);

}  // namespace trevalo::win32
