#include "protocols/RecordSample.h"

#include <cstdint>

namespace trevalo {
namespace {

constexpr std::size_t kDigitRecordSize = 18;
constexpr std::size_t kStatusRecordSize = 17;  // without the check character
constexpr char kStx = 0x02;

// Six digits, least significant first, as a whole number; none for a byte that is no digit.
std::optional<std::int64_t> DigitsLsbFirst(std::string_view six) {
  std::int64_t value = 0;
  for (std::size_t i = 6; i-- > 0;) {
    if (six[i] < '0' || six[i] > '9') return std::nullopt;
    value = value * 10 + (six[i] - '0');
  }
  return value;
}

// The status record's six weight characters, most significant first. The scale may blank its
// leading zeros.
std::optional<std::int64_t> DigitsMsbFirst(std::string_view six) {
  std::int64_t value = 0;
  for (char c : six) {
    if (c == ' ') c = '0';
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::optional<WeightSample> DigitRecordSample(Model model, std::string_view record) {
  if (record.size() != kDigitRecordSize) return std::nullopt;
  const std::optional<std::int64_t> weight = DigitsLsbFirst(record.substr(0, 6));
  if (!weight) return std::nullopt;
  WeightSample sample;
  sample.raw = std::string(record);
  if (TraitsOf(model).wholeWeight) {
    // ICS AW: the weight alone, in the unit the user knows the scale by; the rest is not read.
    sample.weight = static_cast<double>(*weight);
    return sample;
  }
  const std::optional<std::int64_t> price = DigitsLsbFirst(record.substr(6, 6));
  const std::optional<std::int64_t> cost = DigitsLsbFirst(record.substr(12, 6));
  if (!price || !cost) return std::nullopt;
  // Divided as whole numbers, so that 0,125 is the double nearest to it.
  sample.weight = static_cast<double>(*weight) / 1000;
  sample.price = static_cast<double>(*price) / 100;
  sample.cost = static_cast<double>(*cost) / 100;
  sample.unit = WeightUnit::kKilogram;
  return sample;
}

std::optional<WeightSample> StatusRecordSample(Model model, std::string_view record) {
  if (record.size() < kStatusRecordSize || record[0] != kStx) return std::nullopt;
  const std::optional<std::int64_t> digits = DigitsMsbFirst(record.substr(4, 6));
  if (!digits) return std::nullopt;
  const auto statusA = static_cast<std::uint8_t>(record[1]);
  const auto statusB = static_cast<std::uint8_t>(record[2]);
  const auto statusC = static_cast<std::uint8_t>(record[3]);
  // The point code also tells the dummy zeros the scale does not send: code 0 counts in
  // hundreds (XXXX00), code 1 in tens (XXXXX0), code 2 in ones, and 3 to 7 place the point.
  const unsigned pointCode = statusA & 0x07;
  double weight = static_cast<double>(*digits);
  if (pointCode == 0) {
    weight *= 100;
  } else if (pointCode == 1) {
    weight *= 10;
  } else {
    double divisor = 1;
    for (unsigned i = 2; i < pointCode; ++i) divisor *= 10;
    weight /= divisor;
  }
  WeightSample sample;
  sample.weight = (statusB & 0x02) ? -weight : weight;
  sample.overload = (statusB & 0x04) != 0;
  // An overloaded scale's weight is no measurement, whatever its motion bit says.
  sample.stable = (statusB & 0x08) == 0 && !sample.overload;
  sample.stableByScale = true;
  if (model == Model::Wildcat && (statusC & 0x01)) {
    sample.unit = WeightUnit::kGram;
  } else {
    sample.unit = (statusB & 0x10) ? WeightUnit::kKilogram : WeightUnit::kPound;
  }
  sample.raw = std::string(record);
  return sample;
}

}  // namespace

std::optional<WeightSample> SampleOfRecord(Model model, std::string_view record) {
  if (TraitsOf(model).protocol == Protocol::ThreeByte) return DigitRecordSample(model, record);
  return StatusRecordSample(model, record);
}

std::optional<double> RecordResolution(Model model) {
  if (TraitsOf(model).protocol != Protocol::ThreeByte) return std::nullopt;
  return TraitsOf(model).wholeWeight ? 1.0 : 0.001;
}

}  // namespace trevalo
