#pragma once
// How the probe puts a text on its one answer line, and how both the probe (for the texts it
// is sent) and the test driver (for the texts it is answered) read it back: backslash, tab and
// line ends are escaped. Plain C++, for the Windows probe and the Linux driver alike.
#include <cstddef>
#include <string>

namespace trevalo::probe {

inline std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

inline std::string Unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[++i];
    out += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next;
  }
  return out;
}

}  // namespace trevalo::probe
