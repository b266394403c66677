#include "Amount.h"

#include <cctype>

namespace scalesim {

std::optional<Amount> ParseAmount(const std::string& text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  Amount whole = 0;
  int wholeDigits = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    if (++wholeDigits > 7) return std::nullopt;
    whole = whole * 10 + (text[i++] - '0');
  }
  Amount fraction = 0;
  int fractionDigits = 0;
  if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      if (++fractionDigits > kAmountDecimals) return std::nullopt;
      fraction = fraction * 10 + (text[i++] - '0');
    }
  }
  if (i != text.size() || wholeDigits + fractionDigits == 0) return std::nullopt;
  for (int d = fractionDigits; d < kAmountDecimals; ++d) fraction *= 10;
  const Amount value = whole * kAmountOne + fraction;
  return negative ? -value : value;
}

std::int64_t RoundToDecimals(Amount value, int decimals) {
  std::int64_t step = 1;
  for (int d = decimals; d < kAmountDecimals; ++d) step *= 10;
  const std::int64_t magnitude = (value < 0 ? -value : value);
  const std::int64_t rounded = (magnitude + step / 2) / step;
  return value < 0 ? -rounded : rounded;
}

std::string FormatAmount(Amount value, int decimals) {
  const std::int64_t steps = RoundToDecimals(value, decimals);
  std::string digits = std::to_string(steps < 0 ? -steps : steps);
  if (decimals > 0) {
    if (digits.size() <= static_cast<std::size_t>(decimals)) {
      digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    }
    digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
  }
  return (steps < 0 ? "-" : "") + digits;
}

}  // namespace scalesim
