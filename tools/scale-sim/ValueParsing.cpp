/*
 * Turns the text of options and commands into checked values. ParseInt and ParseOnOff only read.
 * Each Set* validates, writes its target only on success, and otherwise returns a message quoting
 * the bad text.
 */
#include "ValueParsing.h"

#include <cctype>

namespace scalesim {

std::optional<int> ParseInt(const std::string& text, int low, int high) {
  // Ten digits always fit in long long without overflow. Any sign, space or point fails the digit
  // test, so negatives are never accepted; "0042" with bounds 0 to 100 gives 42.
  if (text.empty() || text.size() > 10) return std::nullopt;
  long long value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return std::nullopt;
  return static_cast<int>(value);
}

std::optional<bool> ParseOnOff(const std::string& text) {
  if (text == "on" || text == "yes" || text == "1") return true;
  if (text == "off" || text == "no" || text == "0") return false;
  return std::nullopt;
}

std::string SetInt(const std::string& text, int low, int high, int& target) {
  const auto value = ParseInt(text, low, high);
  if (!value)
    return "expected a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
           ", got '" + text + "'";
  target = *value;
  return {};
}

std::string SetAmount(const std::string& text, Amount& target) {
  const auto value = ParseAmount(text);
  // Besides being readable, the parsed value must stay within 999999 whole units either way; a
  // value beyond that is refused like unreadable text.
  if (!value || *value > 999999 * kAmountOne || *value < -999999 * kAmountOne) {
    return "expected a number such as 1.234 (at most 5 decimals, below 1000000), got '" + text +
           "'";
  }
  target = *value;
  return {};
}

std::string SetPrice(const std::string& text, Amount& target) {
  const auto value = ParseAmount(text);
  // The upper limit is 999999 hundredths, which is 9999.99, and negative prices are refused.
  if (!value || *value < 0 || *value > 999999 * kAmountOne / 100) {
    return "expected a price from 0 to 9999.99, got '" + text + "'";
  }
  target = *value;
  return {};
}

std::string SetUnit(const std::string& text, Unit& target) {
  if (text == "kg") {
    target = Unit::Kilogram;
  } else if (text == "lb") {
    target = Unit::Pound;
  } else if (text == "g") {
    target = Unit::Gram;
  } else {
    return "expected kg, lb or g, got '" + text + "'";
  }
  return {};
}

std::string SetMode(const std::string& text, OutputMode& target) {
  if (text == "request") {
    target = OutputMode::Request;
  } else if (text == "continuous") {
    target = OutputMode::Continuous;
  } else if (text == "pauseless") {
    target = OutputMode::Pauseless;
  } else {
    return "expected request, continuous or pauseless, got '" + text + "'";
  }
  return {};
}

std::string SetBaud(const std::string& text, int& target) {
  // Only these four exact spellings pass, so the stoi below always gets clean digits; "09600" is
  // refused.
  if (text != "1200" && text != "2400" && text != "4800" && text != "9600") {
    return "expected 1200, 2400, 4800 or 9600, got '" + text + "'";
  }
  target = std::stoi(text);
  return {};
}

std::string SetParity(const std::string& text, char& target) {
  if (text == "none") {
    target = 'N';
  } else if (text == "even") {
    target = 'E';
  } else if (text == "odd") {
    target = 'O';
  } else {
    return "expected none, even or odd, got '" + text + "'";
  }
  return {};
}

}  // namespace scalesim
