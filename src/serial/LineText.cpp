/*
 * Turns raw line bytes into readable UTF-8. Ordinary bytes collect in a run that is converted from
 * Windows-1251 in one call; each control byte, 0x7F or 0x98 ends the run and appears as a
 * bracketed name, so the text keeps the bytes' order.
 */
#include "serial/LineText.h"

#include "core/Cp1251.h"

namespace trevalo {
namespace {

constexpr const char* kControlNames[32] = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
    "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
    "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US",
};

void Named(std::string& out, const char* name) {
  out += "⟨";
  out += name;
  out += "⟩";
}

}  // namespace

std::string LineBytesText(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  std::string run;  // printable bytes waiting for one conversion
  auto flush = [&] {
    if (run.empty()) return;
    out += Cp1251ToUtf8(run);
    run.clear();
  };
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // b is below 0x20 here, so it always indexes one of kControlNames' 32 entries.
    if (b < 0x20) {
      flush();
      Named(out, kControlNames[b]);
    } else if (b == 0x7F) {
      flush();
      Named(out, "DEL");
    } else if (b == 0x98) {
      flush();
      Named(out, "98");
    } else {
      run += c;
    }
  }
  flush();
  return out;
}

}  // namespace trevalo
