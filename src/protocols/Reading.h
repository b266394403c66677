#pragma once
// The last reading of the three-byte-command models and its text forms.
#include <string>

#include "core/Ui.h"

namespace trevalo {

struct ReadingValues {
  long double Price = 0;
  long double Weight = 0;
  long double Cost = 0;
};
extern ReadingValues Reading;

// Fixed point, three decimals, the locale's separator, taken to the nearest: 1.5 -> "1,500".
std::string WeightText(long double value);
// Fixed point, two decimals: 12.3 -> "12,30".
std::string MoneyText(long double value);
// ICS AW's whole weight, no decimal part: 1234 -> "1234".
std::string WholeWeightText(long double value);

// Weight, unit price and cost of the reading in Edit1, Edit2, Edit3.
void ShowReading(AppUi& ui);
// The reading's results line: time, weight, unit price and cost.
std::string ReadingValueLine();

// From the 18 bytes at the start of RxBuffer, digit value b - 48 with no test for digits.
void DecodeDigitRecord();
// Weight from bytes 0..5 of RxBuffer as a whole number; Price and Cost stay.
void DecodeWholeWeight();
// The unit price alone, from bytes 6..11 of RxBuffer.
long double DecodeRecordPrice();

}  // namespace trevalo
