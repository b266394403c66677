#include "win32view/StateLine.h"

namespace trevalo::win32 {

std::wstring ElideMiddle(const std::wstring& text, int width,
                         const std::function<int(const std::wstring&)>& measure) {
  if (measure(text) <= width) return text;
  const std::wstring ellipsis = L"\u2026";
  // The longest cut that fits, taking characters alternately from the start and the end.
  std::size_t head = 0;
  std::size_t tail = 0;
  std::wstring best = ellipsis;
  while (head + tail < text.size()) {
    const bool fromHead = head <= tail;
    const std::size_t nextHead = head + (fromHead ? 1 : 0);
    const std::size_t nextTail = tail + (fromHead ? 0 : 1);
    std::wstring candidate =
        text.substr(0, nextHead) + ellipsis + text.substr(text.size() - nextTail);
    if (measure(candidate) > width) break;
    head = nextHead;
    tail = nextTail;
    best = std::move(candidate);
  }
  return best;
}

}  // namespace trevalo::win32
