#pragma once
// The command line of trevalo-read: options before and after the action word, "--name value"
// or "--name=value". Parsing checks the form of each value; what a value means for the chosen
// model is checked when the scale is set up (ScaleSetup).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace trevalo::cli {

enum class Action { kRead, kWatch, kTare, kZero, kClear, kPrice };
enum class OutputFormat { kText, kCsv, kJson };

struct ReadOptions {
  bool help = false;
  std::int32_t model = -1;
  std::string port;
  std::string settingsFile;
  // Line settings as the settings tokens ("CBR_4800", "EVENPARITY", ...); unset: the model's.
  std::optional<std::string> baudToken;
  std::optional<std::int32_t> dataBits;
  std::optional<std::string> parityToken;
  std::optional<std::string> stopBitsToken;
  std::optional<std::string> modeToken;  // "REQUEST" or "CONTINUOUS"
  std::optional<bool> checksum;
  Action action = Action::kRead;
  std::string value;  // the price of "price VALUE"
  OutputFormat format = OutputFormat::kText;
  std::uint32_t count = 0;          // watch: readings to take; 0 no limit
  std::uint32_t secondsMs = 0;      // watch: how long; 0 no limit
  std::uint32_t timeoutMs = 3000;   // longest wait for a reading; 0 no limit
  std::uint32_t intervalMs = 1000;  // watch: period of requests for models read on request
  std::uint32_t retries = 0;        // read: requests sent again when one goes unanswered
  std::string traceFile;
};

struct ParseResult {
  ReadOptions options;
  std::string error;  // empty when the command line is good
};

// args without the program's name.
ParseResult ParseCommandLine(const std::vector<std::string>& args);

// "usage: trevalo-read [OPTION]... [ACTION [VALUE]]", one line.
const char* UsageLine();
// The whole --help text.
const char* HelpText();

// A model by its number or its list text without regard to case; -1 when it is neither.
std::int32_t ParseModel(const std::string& text);

}  // namespace trevalo::cli
