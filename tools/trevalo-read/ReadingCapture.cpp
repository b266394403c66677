/*
 * Turns what a step showed into a ScaleReading. Three-byte models give weight, price and cost
 * fields, or one whole number. Text models give their lines, and a status record or the single NET
 * line of a printed report adds a parsed weight and unit. RecordNumber puts the numbers of both
 * paths in one plain form, and TextLines splits the memo into UTF-8 lines.
 */
#include "ReadingCapture.h"

#include "core/Cp1251.h"
#include "core/Models.h"
#include "protocols/ContinuousOutput.h"
#include "serial/Link.h"
#include "settings/DeviceSettings.h"

namespace trevalo::cli {
namespace {

// What the polling tick runs for the models with output modes.
bool StatusRecords(const ModelTraits& traits) {
  return InContinuousMode(traits, DeviceSettings.SettingsMode);
}

std::string Lower(std::string text) {
  for (char& c : text) {
    // Only ASCII letters are lowered; every other byte, including UTF-8 ones, passes unchanged.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

std::string RecordNumber(bool negative, const std::string& digits) {
  // Rejects empty text, any character other than digits and a point, more than one point, and a
  // point at either end.
  if (digits.empty() || digits.find_first_not_of("0123456789.") != std::string::npos ||
      digits.find('.') != digits.rfind('.') || digits.front() == '.' || digits.back() == '.') {
    return "";
  }
  const std::size_t point = digits.find('.');
  const std::size_t wholeEnd = point == std::string::npos ? digits.size() : point;
  // Leading zeros go, but the last digit before the point stays: "0012.34" -> "12.34", "000" ->
  // "0", and "0.5" stays as it is.
  std::size_t first = 0;
  while (first + 1 < wholeEnd && digits[first] == '0') ++first;
  const std::string number = digits.substr(first);
  // A zero never gets a sign: negative "00.00" gives "0.00".
  const bool zero = number.find_first_not_of("0.") == std::string::npos;
  return negative && !zero ? "-" + number : number;
}

bool ReportNetWeight(const std::vector<std::string>& lines, std::string& weight,
                     std::string& unit) {
  std::string foundWeight, foundUnit;
  int found = 0;
  for (const std::string& line : lines) {
    std::vector<std::string> words;
    std::string word;
    // The added space ends the last word.
    for (const char c : line + " ") {
      if (c == ' ' || c == '\t') {
        if (!word.empty()) words.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
    // A sign apart from its digits ("NET  -  1.234 kg") joins them.
    if (words.size() == 4 && words[1] == "-") words = {words[0], "-" + words[2], words[3]};
    if (words.size() != 3 || Lower(words[0]) != "net") continue;
    const bool negative = words[1].front() == '-';
    const std::string number = RecordNumber(negative, words[1].substr(negative ? 1 : 0));
    const std::string u = Lower(words[2]);
    if (number.empty() || (u != "kg" && u != "g" && u != "lb" && u != "oz")) continue;
    foundWeight = number;
    foundUnit = u;
    ++found;
  }
  // With no match, or with two or more, weight and unit are left untouched, even when the matches
  // agree.
  if (found != 1) return false;
  weight = foundWeight;
  unit = foundUnit;
  return true;
}

std::vector<std::string> TextLines(const std::string& cp1251) {
  std::vector<std::string> lines;
  std::string line;
  // The added newline flushes the last line; a CR LF pair gives a single line because the empty
  // text between the two is dropped.
  for (const char c : cp1251 + "\n") {
    if (c == '\r' || c == '\n') {
      if (!line.empty()) lines.push_back(Cp1251ToUtf8(line));
      line.clear();
    } else {
      line += c;
    }
  }
  return lines;
}

ScaleReading CaptureReading(const ConsoleUi& ui, const std::string& raw) {
  ScaleReading r;
  r.time = ui.stampedAt;
  r.model = ModelIndex;
  r.raw = raw;
  const Model model = static_cast<Model>(ModelIndex);
  const ModelTraits& traits = TraitsOf(model);
  if (traits.protocol == Protocol::ThreeByte && traits.wholeWeight) {
    // The scale sends a whole number and no unit.
    r.weight = ui.memo;
    r.shown = {ui.memo};
  } else if (traits.protocol == Protocol::ThreeByte) {
    r.weight = ui.weight;
    r.unit = "kg";
    r.price = ui.price;
    r.cost = ui.cost;
    r.shown = {ui.weight, ui.price, ui.cost};
  } else {
    r.hasText = true;
    r.text = ui.memo;
    r.shown = TextLines(ui.memo);
    if (StatusRecords(traits)) {
      const ContinuousRecord fields = DecodeContinuousRecord(RxBuffer, model);
      r.weight = RecordNumber(fields.negative, fields.weight);
      // The first character of the decoded unit field is dropped; the rest is the unit.
      r.unit = std::string(fields.unit).substr(1);
      r.netGross = fields.net ? "net" : "gross";
      if (fields.overload) r.flags.push_back("overload");
      if (fields.unstable) r.flags.push_back("unstable");
      if (fields.notZeroed) r.flags.push_back("not-zeroed");
    } else if ((model == Model::Wildcat || model == Model::TigerE) &&
               ReportNetWeight(r.shown, r.weight, r.unit)) {
      r.netGross = "net";
    }
  }
  return r;
}

}  // namespace trevalo::cli
