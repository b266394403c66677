#include "protocols/Reading.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/FormatSettings.h"
#include "results/ResultsLog.h"
#include "serial/Link.h"

namespace trevalo {

ReadingValues Reading;

namespace {

// Any printf-style conversion of a long double into a string of the length it needs.
std::string PrintLong(const char* format, int precision, long double value) {
  const int size = std::snprintf(nullptr, 0, format, precision, value);
  if (size <= 0) return {};
  std::string text(static_cast<std::size_t>(size) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, precision, value);
  text.resize(static_cast<std::size_t>(size));
  return text;
}

// The value's decimal digits at 15 significant digits, in fixed notation ("2.67500000000000").
// Taking the digits there first means a typed 2,675, held in binary just below 2.675, still
// reads as the tie the user typed.
std::string SignificantDigits(long double magnitude) {
  const std::string sci = PrintLong("%.*Le", 14, magnitude);  // d.dddddddddddddde+XX
  const std::size_t e = sci.find('e');
  const std::string mantissa = sci.substr(0, 1) + sci.substr(2, e - 2);
  const int wholeDigits = std::atoi(sci.c_str() + e + 1) + 1;
  const int count = static_cast<int>(mantissa.size());
  if (wholeDigits <= 0)
    return "0." + std::string(static_cast<std::size_t>(-wholeDigits), '0') + mantissa;
  if (wholeDigits >= count) {
    return mantissa + std::string(static_cast<std::size_t>(wholeDigits - count), '0') + ".0";
  }
  return mantissa.substr(0, static_cast<std::size_t>(wholeDigits)) + "." +
         mantissa.substr(static_cast<std::size_t>(wholeDigits));
}

// Fixed point with the locale's separator, taken to the nearest at the last digit shown
// (ties away from zero; printf would round exact ties to even).
std::string FixedText(long double value, int decimals) {
  if (!std::isfinite(value)) return PrintLong("%.*Lf", decimals, value);
  const bool negative = std::signbit(value);
  std::string digits = SignificantDigits(std::fabs(value));
  digits += std::string(static_cast<std::size_t>(decimals) + 1, '0');
  const std::size_t point = digits.find('.');
  const bool roundUp = digits[point + 1 + static_cast<std::size_t>(decimals)] >= '5';
  digits.resize(point + 1 + static_cast<std::size_t>(decimals));
  if (roundUp) {
    std::size_t i = digits.size();
    for (;;) {
      if (i == 0) {
        digits.insert(digits.begin(), '1');
        break;
      }
      --i;
      if (digits[i] == '.') continue;
      if (digits[i] != '9') {
        ++digits[i];
        break;
      }
      digits[i] = '0';
    }
  }
  bool zero = true;
  for (char& c : digits) {
    if (c == '.') {
      c = Format().decimalSeparator;
    } else if (c != '0') {
      zero = false;
    }
  }
  return negative && !zero ? "-" + digits : digits;
}

int DigitValue(std::size_t at) {
  return static_cast<int>(RxBuffer[at]) - 48;
}

// d0 / 100 + d1 / 10 + d2 + 10 d3 + 100 d4 + 1000 d5, summed left to right.
long double MoneyField(std::size_t first) {
  long double sum = static_cast<long double>(DigitValue(first)) / 100;
  sum += static_cast<long double>(DigitValue(first + 1)) / 10;
  sum += static_cast<long double>(DigitValue(first + 2));
  sum += 10 * static_cast<long double>(DigitValue(first + 3));
  sum += 100 * static_cast<long double>(DigitValue(first + 4));
  sum += 1000 * static_cast<long double>(DigitValue(first + 5));
  return sum;
}

}  // namespace

std::string WeightText(long double value) {
  return FixedText(value, 3);
}

std::string MoneyText(long double value) {
  return FixedText(value, 2);
}

std::string WholeWeightText(long double value) {
  if (!std::isfinite(value)) return PrintLong("%.*Lg", 15, value);
  // Whole numbers below 15 digits print as such; anything else in the general form with an
  // exponent written "E15"/"E-5".
  if (value == std::truncl(value) && std::fabs(value) < 1e15L) {
    if (value == 0) return "0";
    return PrintLong("%.*Lf", 0, value);
  }
  std::string text = PrintLong("%.*Lg", 15, value);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.') {
      out += Format().decimalSeparator;
    } else if (c == 'e') {
      out += 'E';
      std::size_t j = i + 1;
      if (text[j] == '-') out += '-';
      if (text[j] == '-' || text[j] == '+') ++j;
      while (j + 1 < text.size() && text[j] == '0') ++j;
      out += text.substr(j);
      break;
    } else {
      out += c;
    }
  }
  return out;
}

void ShowReading(AppUi& ui) {
  ui.ShowWeightText(WeightText(Reading.Weight));
  ui.ShowPriceText(MoneyText(Reading.Price));
  ui.ShowCostText(MoneyText(Reading.Cost));
}

std::string ReadingValueLine() {
  return ValueLine(WeightText(Reading.Weight), MoneyText(Reading.Price), MoneyText(Reading.Cost));
}

void DecodeDigitRecord() {
  long double weight = static_cast<long double>(DigitValue(0)) / 1000;
  weight += static_cast<long double>(DigitValue(1)) / 100;
  weight += static_cast<long double>(DigitValue(2)) / 10;
  weight += static_cast<long double>(DigitValue(3));
  weight += 10 * static_cast<long double>(DigitValue(4));
  weight += 100 * static_cast<long double>(DigitValue(5));
  Reading.Weight = weight;
  Reading.Price = MoneyField(6);
  Reading.Cost = MoneyField(12);
}

void DecodeWholeWeight() {
  // Digit values lie in -48..207, so the sum stays well inside 32 bits.
  std::int32_t weight = 0;
  std::int32_t place = 1;
  for (std::size_t i = 0; i < 6; ++i) {
    weight += DigitValue(i) * place;
    place *= 10;
  }
  Reading.Weight = static_cast<long double>(weight);
}

long double DecodeRecordPrice() {
  return MoneyField(6);
}

}  // namespace trevalo
