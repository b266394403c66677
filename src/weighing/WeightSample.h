#pragma once
// One time-stamped weight reading of the scale, with the judgement of whether it was stable.
#include <cstdint>
#include <optional>
#include <string>

namespace trevalo {

// The unit a record names; kNone where it names none (ICS AW's whole number: the unit belongs
// to the scale's data the user enters).
enum class WeightUnit : std::uint8_t { kNone, kKilogram, kGram, kPound };

struct WeightSample {
  std::int64_t unixMillis = 0;        // wall-clock time of the reading, ms since the epoch
  double weight = 0;                  // as the record gives it, in the scale's unit
  bool stable = false;                // the judgement: the scale's flag, else the program's rule
  std::optional<double> price, cost;  // where the model gives them
  std::string raw;                    // the record as received (Windows-1251 bytes)

  // Where stable comes from: the scale's own "weight unstable" bit (true), or StabilityJudge.
  bool stableByScale = false;
  // The scale says the load is over its range: the weight is no measurement then.
  bool overload = false;
  WeightUnit unit = WeightUnit::kNone;
};

}  // namespace trevalo
