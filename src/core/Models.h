#pragma once
// The six scale models and what sets each apart: one table that the settings, the line set-up,
// the commands, the polling tick and the window read.
#include <cstdint>
#include <optional>
#include <string_view>

namespace trevalo {

// In the order of the model list; the value is the model index the settings file stores.
enum class Model : std::int32_t {
  Tiger15 = 0,
  Wildcat = 1,
  Kingbird = 2,
  IcsNt = 3,
  TigerE = 4,
  IcsAw = 5,
};

inline constexpr std::int32_t kModelCount = 6;

constexpr std::int32_t IndexOf(Model model) {
  return static_cast<std::int32_t>(model);
}

// The model at a list index; none outside 0..5 (the settings file may hold any value).
constexpr std::optional<Model> ModelAt(std::int32_t index) {
  if (index < 0 || index >= kModelCount) return std::nullopt;
  return static_cast<Model>(index);
}

// How the line is set up.
enum class LineRule {
  Fixed4800Even,  // 4800 baud, 8 data bits, even parity, one stop bit, whatever the settings
  BaudOnly,       // the baud rate of the settings, 8 data bits, no parity, one stop bit
  FromSettings,   // everything as the settings hold it
};

// Which read time-outs the line gets.
enum class TimeoutRule {
  ByBaudRate,         // the row of the baud rate in force
  ShortRecords,       // polled 18-byte records: short gaps, whatever the rate
  LongerOnSlowLines,  // by baud rate, but longer gaps at 1200 and 2400 baud
};

enum class Protocol {
  ThreeByte,  // 00 00 <command> frames, answered by 18-digit records
  Letter,     // one-letter commands, printed reports and status records
};

// What "Запрос информации" does.
enum class InfoRequest {
  None,
  AndWait,  // the request, then the answer read after a wait
  Polled,   // the request alone; the polling tick reads the answer
};

// What the polling tick does.
enum class Polling {
  None,     // Timer1 off
  Records,  // reads the 18-digit record the scale sends
  Reports,  // watches the line and captures reports, or status records in continuous mode
};

// Where the command buttons stand.
enum class ButtonLayout {
  Column,      // one column beside the value fields
  TwoColumns,  // two columns under Memo1
};

// The window as the model shows it. Unnamed fields keep the window of a model that shows its
// readings in Memo1: the buttons in two columns under it, every control off.
struct WindowProfile {
  const char* button1Caption = "Очистить";
  const char* button5Caption = "Обнуление";
  bool button3Enabled = false;
  bool button1Enabled = false;
  bool button4Enabled = false;                        // with output modes: in request mode only
  std::optional<bool> button5Enabled = std::nullopt;  // none: left as it is
  bool button5Visible = true;
  bool baudEnabled = false;
  bool lineEnabled = false;  // data bits, stop bits, parity
  ButtonLayout layout = ButtonLayout::TwoColumns;
  bool fieldsVisible = false;  // Label1..Label6, Edit1..Edit3
  bool memoVisible = true;
  bool modeGroupVisible = false;  // GroupBox1: output mode and check character
  bool noticeVisible = false;     // Label17, Label18
  bool contSaveEnabled = false;
};

// Fields a row leaves out keep these values: the model lacks the feature.
struct ModelTraits {
  const char* name = "";          // the list text
  const char* dataFileName = "";  // the default results file, beside the executable
  LineRule line = LineRule::FromSettings;
  TimeoutRule timeouts = TimeoutRule::ByBaudRate;
  // Request and continuous output (tab "Настройки"), with their settings and the
  // continuous-save option.
  bool outputModes = false;
  bool stxSetting = false;  // keeps "SettingsStx"
  Protocol protocol = Protocol::ThreeByte;
  bool tare = false;
  bool price = false;  // takes a unit price, and the one it holds is read at start
  bool clear = false;
  bool zero = false;
  InfoRequest infoRequest = InfoRequest::None;
  Polling polling = Polling::None;
  bool wholeWeight = false;  // reports the weight alone, as a whole number
  WindowProfile window = {};
};

// The output-mode tokens of the settings; compared exactly and case-sensitively.
inline constexpr const char* kModeRequest = "REQUEST";
inline constexpr const char* kModeContinuous = "CONTINUOUS";

// Whether the model sends its status records by itself: it has output modes and the mode in
// the settings is anything but "REQUEST" (an unknown token counts as continuous).
bool InContinuousMode(const ModelTraits& traits, std::string_view settingsMode);

const ModelTraits& TraitsOf(Model model);
// The traits of the model at a list index; none outside 0..5.
const ModelTraits* TraitsAt(std::int32_t index);

// The list text of the model at an index ("Mettler Toledo Tiger 15" for 0), or "" outside 0..5.
const char* ModelName(std::int32_t index);

}  // namespace trevalo
