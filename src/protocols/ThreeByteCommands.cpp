#include "protocols/ThreeByteCommands.h"

#include <charconv>
#include <cmath>
#ifdef __MINGW32__
#include <locale>
#include <sstream>
#endif

#include "core/Errors.h"
#include "core/FormatSettings.h"
#include "core/ReadingTime.h"
#include "protocols/Reading.h"
#include "protocols/RecordFeed.h"
#include "results/ResultsLog.h"
#include "serial/Link.h"
#include "settings/DeviceSettings.h"

namespace trevalo {

namespace {

constexpr std::uint32_t kRecordLength = 18;
constexpr std::uint32_t kReplyWaitMs = 425;
constexpr long double kPriceLimit = 999.99L;

void PutFrame(std::uint8_t command) {
  TxBuffer[0] = 0x00;
  TxBuffer[1] = 0x00;
  TxBuffer[2] = command;
}

// Request 00 00 03 with the input queue discarded first, so only the answer is read.
void SendDataRequest() {
  PutFrame(0x03);
  PurgeInput();
  WritePort(3);
}

bool ReadRecord() {
  std::uint32_t got = 0;
  if (!ReadPort(RxBuffer, kRecordLength, got)) throw *LastPortFailure();
  return got == kRecordLength;
}

[[noreturn]] void NotANumber(const std::string& text) {
  throw EConvertError("\"" + text + "\" не является правильным числом");
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// One character of the price as a one-digit number.
int PriceDigit(char c) {
  if (!IsDigit(c)) NotANumber(std::string(1, c));
  return c - '0';
}

}  // namespace

void SendTare() {
  PutFrame(0x01);
  WritePort(3);
}

void RequestDataAndWait(AppUi& ui) {
  SendDataRequest();
  ui.Delay(kReplyWaitMs);
  if (!ReadRecord()) {
    Reading = ReadingValues{};
    ShowReading(ui);
    return;
  }
  // The answer is a reading of the scale's weight like any other: the series takes it too.
  FeedRecord({Model::Tiger15, RxBuffer, kRecordLength, PortClockMicros()});
  DecodeDigitRecord();
  ShowReading(ui);
  StampReadingTime(ui);
  if (DeviceSettings.DataNeedSaveReq && Reading.Weight != 0) {
    AppendRaised(ReadingValueLine());
  }
}

void RequestDataPolled() {
  SendDataRequest();
}

void ReadStoredPriceThreeByte(AppUi& ui) {
  SendDataRequest();
  Reading.Price = ReadRecord() ? DecodeRecordPrice() : 0;
  ui.ShowPriceText(MoneyText(Reading.Price));
}

// Blanks, a sign, digits with at most one decimal separator of the locale, an exponent; at
// least one digit. The checked text goes to from_chars in the C form, whatever the locale.
long double PriceTextToNumber(const std::string& text) {
  const char separator = Format().decimalSeparator;
  std::size_t i = 0;
  std::size_t end = text.size();
  while (i < end && text[i] == ' ') ++i;
  while (end > i && text[end - 1] == ' ') --end;

  std::string plain;
  if (i < end && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') plain += '-';
    ++i;
  }
  bool digits = false;
  bool point = false;
  for (; i < end; ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      digits = true;
      plain += c;
    } else if (c == separator && !point) {
      point = true;
      plain += '.';
    } else {
      break;
    }
  }
  if (!digits) NotANumber(text);
  bool negativeExponent = false;
  if (i < end && (text[i] == 'e' || text[i] == 'E')) {
    plain += 'e';
    ++i;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
      negativeExponent = text[i] == '-';
      if (negativeExponent) plain += '-';
      ++i;
    }
    const std::size_t first = i;
    while (i < end && IsDigit(text[i])) plain += text[i++];
    if (i == first) NotANumber(text);
  }
  if (i != end) NotANumber(text);

  long double value = 0;
#ifdef __MINGW32__
  // MinGW's from_chars takes a long double through double precision (999.99 would come out
  // above the limit, 1e400 out of range); its stream input keeps the full precision. The text
  // is checked already, so only a value too large to hold fails; one too small reads as zero.
  std::istringstream in(plain);
  in.imbue(std::locale::classic());
  in >> value;
  if (in.fail() || !in.eof()) NotANumber(text);
  return value;
#else
  const auto [ptr, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Too small to hold is zero; too large is no number.
    if (!negativeExponent) NotANumber(text);
    return plain[0] == '-' ? -0.0L : 0.0L;
  }
  if (ec != std::errc() || ptr != plain.data() + plain.size()) NotANumber(text);
  return value;
#endif
}

void TransferPrice(AppUi& ui) {
  Reading.Price = 0;
  PutFrame(0x02);
  for (std::size_t b = 3; b <= 8; ++b) TxBuffer[b] = '0';

  const std::string text = ui.PriceText();
  if (PriceTextToNumber(text) > kPriceLimit) {
    throw ERangeError("Цена превышает допустимое значение");
  }
  if (PriceTextToNumber(text) < 0) throw ERangeError("Отрицательная цена недопустима");

  // The comma marks the fraction, and so does the locale's own decimal separator: where that is
  // the point, the conversion above takes only a point, and a price with kopecks must pass both.
  const std::size_t comma = text.find_first_of(std::string{',', Format().decimalSeparator});
  const std::size_t wholeLength = comma == std::string::npos ? text.size() : comma;
  if (comma != std::string::npos) {
    for (std::size_t k = 1; comma + k < text.size(); ++k) {
      const int digit = PriceDigit(text[comma + k]);
      Reading.Price += digit * std::pow(10.0L, -static_cast<long double>(k));
      if (k <= 2) TxBuffer[5 - k] = static_cast<std::uint8_t>('0' + digit);
    }
  }
  for (std::size_t i = 0; i < wholeLength; ++i) {
    const std::size_t place = wholeLength - 1 - i;
    const int digit = PriceDigit(text[i]);
    Reading.Price += digit * std::pow(10.0L, static_cast<long double>(place));
    if (place <= 3) TxBuffer[5 + place] = static_cast<std::uint8_t>('0' + digit);
  }

  Reading.Weight = 0;
  Reading.Cost = 0;
  ui.ShowWeightText(WeightText(0));
  ui.ShowCostText(MoneyText(0));
  ui.ShowPriceText(MoneyText(Reading.Price));
  WritePort(9);
}

}  // namespace trevalo
