#pragma once
// Decimal quantities (weights, prices) held exactly as a count of 0.00001 steps, so that what
// the operator types is what the scale sends, with no binary rounding in between.
#include <cstdint>
#include <optional>
#include <string>

namespace scalesim {

using Amount = std::int64_t;
inline constexpr int kAmountDecimals = 5;
inline constexpr Amount kAmountOne = 100000;

// "1.234", "-0,5", "12": a point or a comma as the decimal mark, at most five decimals and
// at most seven whole digits. Nothing else is accepted.
std::optional<Amount> ParseAmount(const std::string& text);

// The value as a whole count of 10^-decimals steps, halves away from zero.
std::int64_t RoundToDecimals(Amount value, int decimals);

// Fixed-point text with exactly `decimals` digits after a point and a leading "-" when
// negative: (12345000, 2) -> "123.45".
std::string FormatAmount(Amount value, int decimals);

}  // namespace scalesim
