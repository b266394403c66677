/*
 * Builds the letter-command models' continuous status records and printed reports from a
 * ScaleState. A status record packs flags into three status bytes, then the shown weight and the
 * tare as six digits each, most significant first, and may end with a check character over its
 * first 17 bytes. A report has gross, tare and net lines plus one line per warning that is set,
 * with its framing and line ends chosen by model.
 */
#include "LetterProtocol.h"

#include <cstdio>

#include "DigitProtocol.h"

namespace scalesim {
namespace {

// Six characters, most significant first.
std::string SixDigitsMsbFirst(std::int64_t value) {
  // Reverses the least-significant-first digits; 1234 gives "001234".
  std::string digits = SixDigitsLsbFirst(value);
  return {digits.rbegin(), digits.rend()};
}

std::string ReportLine(const char* label, Amount value, const ScaleState& s) {
  char line[64];
  std::snprintf(line, sizeof line, "%-6s%11s %s", label, FormatAmount(value, s.Decimals()).c_str(),
                UnitName(s.unit));
  return line;
}

}  // namespace

std::uint8_t CheckCharacter(std::string_view first17) {
  unsigned sum = 0;
  for (std::size_t i = 0; i < 17 && i < first17.size(); ++i) {
    sum += static_cast<unsigned char>(first17[i]);
  }
  // Low 7 bits of 0x25 give 0x5B.
  return static_cast<std::uint8_t>(128 - (sum & 0x7F));
}

std::string EncodeStatusRecord(const ScaleState& s, bool withCheck) {
  const bool tared = s.tare != 0;
  // With a tare set the net weight is shown, so a net below zero sets the sign bit in B.
  const Amount shown = tared ? s.Net() : s.gross;
  // Bit 5 of each status byte is always set; bits 3-4 of A say "counts by 2".
  const auto a = static_cast<char>(0x30 | (s.pointCode & 0x07));
  int b = 0x20;
  if (tared) b |= 0x01;
  if (shown < 0) b |= 0x02;
  if (s.overload) b |= 0x04;
  if (s.unstable) b |= 0x08;
  if (s.unit == Unit::Kilogram) b |= 0x10;
  if (s.notZeroed) b |= 0x40;
  const char c = s.unit == Unit::Gram ? 0x21 : 0x20;
  const int decimals = s.Decimals();
  std::int64_t weight = RoundToDecimals(shown, decimals);
  // The digits carry only the magnitude; the sign travels in bit 1 of B.
  if (weight < 0) weight = -weight;
  std::string record{kStx, a, static_cast<char>(b), c};
  record += SixDigitsMsbFirst(weight);
  record += SixDigitsMsbFirst(RoundToDecimals(s.tare < 0 ? -s.tare : s.tare, decimals));
  record += '\r';
  // Computed over STX through CR: four status bytes, twelve digits and CR make the 17.
  if (withCheck) record += static_cast<char>(CheckCharacter(record));
  return record;
}

std::string EncodeReport(const ScaleState& s) {
  std::string lines[6];
  int count = 0;
  lines[count++] = ReportLine("GROSS", s.gross, s);
  lines[count++] = ReportLine("TARE", s.tare, s);
  lines[count++] = ReportLine("NET", s.Net(), s);
  if (s.overload) lines[count++] = "OVERLOAD";
  if (s.unstable) lines[count++] = "UNSTABLE";
  if (s.notZeroed) lines[count++] = "NOT ZEROED";
  const bool kingbird = s.model == ScaleModel::Kingbird;
  // Model 1 sends no STX; models 2 and 4 start the report with one.
  std::string report = s.model == ScaleModel::Wildcat ? "" : std::string(1, kStx);
  for (int i = 0; i < count; ++i) report += lines[i] + (kingbird ? " \n" : "\r\n");
  return report;
}

}  // namespace scalesim
