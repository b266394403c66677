#pragma once
// The scale's side of the letter-command models (1, 2, 4): status records of continuous
// output and printed reports.
#include <cstdint>
#include <string>
#include <string_view>

#include "ScaleState.h"

namespace scalesim {

inline constexpr char kStx = 0x02;

// 128 - (low 7 bits of the 8-bit sum of the 17 bytes); 0x80 when that is 0.
std::uint8_t CheckCharacter(std::string_view first17);

// STX, status bytes A, B, C, six weight digits, six tare digits (both most significant
// first, placed by the point code), CR; then the check character when withCheck.
// The weight field carries the net weight when a tare is set, else the gross.
std::string EncodeStatusRecord(const ScaleState& state, bool withCheck);

// The printed report: gross, tare and net lines, then one line per warning. Plain ASCII with
// CR LF ends (model 1), framed by STX (model 4), or STX with lines ending " " LF (model 2:
// the program turns the character before each LF into CR, so the pad is what it loses).
std::string EncodeReport(const ScaleState& state);

}  // namespace scalesim
