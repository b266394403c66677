#pragma once
// Reading the values that options and stdin commands carry. Each Set* stores the value and
// returns an empty text, or leaves the target alone and says what is wrong.
#include <optional>
#include <string>

#include "ScaleState.h"

namespace scalesim {

std::optional<int> ParseInt(const std::string& text, int low, int high);
std::optional<bool> ParseOnOff(const std::string& text);  // on/off, yes/no, 1/0

std::string SetInt(const std::string& text, int low, int high, int& target);
std::string SetAmount(const std::string& text, Amount& target);  // -999999..999999
std::string SetPrice(const std::string& text, Amount& target);   // 0..9999.99
std::string SetUnit(const std::string& text, Unit& target);
std::string SetMode(const std::string& text, OutputMode& target);
std::string SetBaud(const std::string& text, int& target);
std::string SetParity(const std::string& text, char& target);

}  // namespace scalesim
