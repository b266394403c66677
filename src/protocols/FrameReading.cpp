#include "protocols/FrameReading.h"

#include <optional>

#include "core/Cp1251.h"
#include "core/Models.h"
#include "protocols/ContinuousOutput.h"
#include "protocols/Reading.h"
#include "serial/Link.h"
#include "settings/DeviceSettings.h"

namespace trevalo {
namespace {

constexpr std::size_t kDigitRecordSize = 18;
constexpr std::size_t kStatusRecordSize = 17;  // without the check byte
constexpr char kStx = 0x02;

bool AllDigits(const std::string& bytes, std::size_t from, std::size_t count) {
  for (std::size_t i = from; i < from + count; ++i) {
    if (bytes[i] < '0' || bytes[i] > '9') return false;
  }
  return true;
}

// Six digits, least significant first, the first of them worth 10^lowest.
long double DigitField(const std::string& bytes, std::size_t from, int lowest) {
  long double value = 0;
  long double place = 1;
  for (int p = 0; p < -lowest; ++p) place /= 10;
  for (std::size_t i = from; i < from + 6; ++i) {
    value += (bytes[i] - '0') * place;
    place *= 10;
  }
  return value;
}

std::string ThreeByteCommand(const std::string& bytes) {
  if (bytes.size() < 3 || bytes[0] != 0 || bytes[1] != 0) return {};
  switch (bytes[2]) {
    case 0x01:
      return bytes.size() == 3 ? "тара" : "";
    case 0x03:
      return bytes.size() == 3 ? "запрос информации" : "";
    case 0x02:
      if (bytes.size() != 9 || !AllDigits(bytes, 3, 6)) return {};
      return "передача цены " + MoneyText(DigitField(bytes, 3, -2));
    default:
      return {};
  }
}

std::string DigitRecord(const std::string& bytes, Model model) {
  if (bytes.size() != kDigitRecordSize) return {};
  if (!AllDigits(bytes, 0, kDigitRecordSize)) return "запись не из цифр";
  if (TraitsOf(model).wholeWeight) return "запись: " + WholeWeightText(DigitField(bytes, 0, 0));
  return "запись: " + WeightText(DigitField(bytes, 0, -3)) + " кг " +
         MoneyText(DigitField(bytes, 6, -2)) + " " + MoneyText(DigitField(bytes, 12, -2));
}

std::string LetterCommand(const std::string& bytes) {
  if (bytes.size() != 1) return {};
  switch (bytes[0]) {
    case 'T':
      return "тара";
    case 'C':
      return "очистка";
    case 'P':
      return "запрос информации";
    case 'Z':
      return "обнуление";
    default:
      return {};
  }
}

// The status record's display text on one line: "запись: 0012.34 kg N; 0005.00 kg T".
std::string StatusRecord(const std::string& bytes, Model model, bool checked) {
  if (bytes.size() < kStatusRecordSize || bytes[0] != kStx) return {};
  const auto* record = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (checked && bytes.size() > kStatusRecordSize &&
      !RecordChecksumOk(record, PortLineConfig.byteSize)) {
    return "контрольная сумма неверна";
  }
  std::string text = Cp1251ToUtf8(FormatContinuousRecord(record, model));
  std::string line = "запись:";
  const char* separator = " ";
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::size_t first = text.find_first_not_of(' ', start);
    const std::size_t last = text.find_last_not_of(' ', end - 1);
    if (first < end && last != std::string::npos && last >= first) {
      line += separator + text.substr(first, last - first + 1);
      separator = "; ";
    }
    start = end + 2;
  }
  return line;
}

}  // namespace

std::string ReadFrame(const LineEvent& event, Model model, bool checksumEnabled) {
  const std::string& bytes = event.bytes;
  const ModelTraits& traits = TraitsOf(model);
  const bool threeByte = traits.protocol == Protocol::ThreeByte;
  switch (event.direction) {
    case LineDirection::kSent:
      return threeByte ? ThreeByteCommand(bytes) : LetterCommand(bytes);
    case LineDirection::kReceived:
    case LineDirection::kRecord:
      if (threeByte) return DigitRecord(bytes, model);
      // Status records come from the models with a continuous mode; only Wildcat's carry the
      // check character, as the decoder reads them.
      if (traits.outputModes) {
        return StatusRecord(bytes, model, model == Model::Wildcat && checksumEnabled);
      }
      return {};
    default:
      return {};
  }
}

std::string ReadFrameOfModelInForce(const LineEvent& event) {
  const std::optional<Model> model = ModelAt(ModelIndex);
  return model ? ReadFrame(event, *model, DeviceSettings.SettingsChkSum) : std::string();
}

}  // namespace trevalo
