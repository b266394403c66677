#include "CommandLine.h"

#include <cctype>
#include <functional>
#include <map>

#include "settings/DeviceSettings.h"

namespace trevalo::cli {
namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A whole number of at most nine digits, nothing else.
std::optional<std::uint32_t> WholeNumber(const std::string& text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  std::uint32_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return n;
}

// Seconds with an optional fraction after a point or a comma ("3", "0.5", "2,5"), to the
// nearest millisecond, up to a million seconds. Read digit by digit, so that the user's locale
// (whose decimal separator the C library would expect) changes nothing. A value above zero that
// comes to less than half a millisecond is refused: as 0 it would mean "no limit".
std::optional<std::uint32_t> Seconds(const std::string& text) {
  const std::size_t separator = text.find_first_of(".,");
  const std::string whole = text.substr(0, separator);
  const std::string fraction = separator == std::string::npos ? "" : text.substr(separator + 1);
  const auto digits = [](const std::string& part) {
    return part.find_first_not_of("0123456789") == std::string::npos;
  };
  if (whole.empty() && fraction.empty()) return std::nullopt;
  if (!digits(whole) || !digits(fraction)) return std::nullopt;
  const std::size_t significant = whole.find_first_not_of('0');
  if (significant != std::string::npos && whole.size() - significant > 7) return std::nullopt;
  std::uint64_t ms = 0;
  for (const char c : whole) ms = ms * 10 + static_cast<std::uint64_t>(c - '0');
  ms *= 1000;
  for (std::size_t i = 0; i < 3; ++i) {
    const int digit = i < fraction.size() ? fraction[i] - '0' : 0;
    ms += static_cast<std::uint64_t>(digit) * (i == 0 ? 100 : i == 1 ? 10 : 1);
  }
  if (fraction.size() > 3 && fraction[3] >= '5') ++ms;
  if (ms > 1'000'000'000) return std::nullopt;
  if (ms == 0 && (whole + fraction).find_first_not_of('0') != std::string::npos) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(ms);
}

std::optional<Action> ActionNamed(const std::string& word) {
  static const std::map<std::string, Action> kActions = {
      {"read", Action::kRead}, {"watch", Action::kWatch}, {"tare", Action::kTare},
      {"zero", Action::kZero}, {"clear", Action::kClear}, {"price", Action::kPrice},
  };
  const auto it = kActions.find(word);
  if (it == kActions.end()) return std::nullopt;
  return it->second;
}

using Setter = std::function<std::string(const std::string&, ReadOptions&)>;

std::string Bad(const std::string& option, const std::string& value, const char* expected) {
  return "bad value '" + value + "' for " + option + " (" + expected + ")";
}

const std::map<std::string, Setter>& ValueOptions() {
  static const std::map<std::string, Setter> kOptions = {
      {"--model",
       [](const std::string& v, ReadOptions& o) {
         o.model = ParseModel(v);
         return o.model < 0 ? Bad("--model", v, "0 to 5 or a model name") : "";
       }},
      {"--port",
       [](const std::string& v, ReadOptions& o) {
         o.port = v;
         return v.empty() ? Bad("--port", v, "a device path or COM<n>") : "";
       }},
      {"--settings",
       [](const std::string& v, ReadOptions& o) {
         o.settingsFile = v;
         return v.empty() ? Bad("--settings", v, "a file") : "";
       }},
      {"--baud",
       [](const std::string& v, ReadOptions& o) {
         if (v != "1200" && v != "2400" && v != "4800" && v != "9600") {
           return Bad("--baud", v, "1200, 2400, 4800 or 9600");
         }
         o.baudToken = "CBR_" + v;
         return std::string();
       }},
      {"--data-bits",
       [](const std::string& v, ReadOptions& o) {
         if (v != "7" && v != "8") return Bad("--data-bits", v, "7 or 8");
         o.dataBits = v == "7" ? 7 : 8;
         return std::string();
       }},
      {"--parity",
       [](const std::string& v, ReadOptions& o) {
         const std::string p = Lower(v);
         if (p == "none") {
           o.parityToken = kNoParity;
         } else if (p == "even") {
           o.parityToken = kEvenParity;
         } else if (p == "odd") {
           o.parityToken = kOddParity;
         } else {
           return Bad("--parity", v, "none, even or odd");
         }
         return std::string();
       }},
      {"--stop-bits",
       [](const std::string& v, ReadOptions& o) {
         if (v != "1" && v != "2") return Bad("--stop-bits", v, "1 or 2");
         o.stopBitsToken = v == "1" ? kOneStopBit : kTwoStopBits;
         return std::string();
       }},
      {"--mode",
       [](const std::string& v, ReadOptions& o) {
         const std::string m = Lower(v);
         if (m != "request" && m != "continuous") return Bad("--mode", v, "request or continuous");
         o.modeToken = m == "request" ? kModeRequest : kModeContinuous;
         return std::string();
       }},
      {"--format",
       [](const std::string& v, ReadOptions& o) {
         const std::string f = Lower(v);
         if (f == "text") {
           o.format = OutputFormat::kText;
         } else if (f == "csv") {
           o.format = OutputFormat::kCsv;
         } else if (f == "json") {
           o.format = OutputFormat::kJson;
         } else {
           return Bad("--format", v, "text, csv or json");
         }
         return std::string();
       }},
      {"--count",
       [](const std::string& v, ReadOptions& o) {
         const auto n = WholeNumber(v);
         if (!n || *n == 0) return Bad("--count", v, "a whole number from 1");
         o.count = *n;
         return std::string();
       }},
      {"--seconds",
       [](const std::string& v, ReadOptions& o) {
         const auto ms = Seconds(v);
         if (!ms || *ms == 0) return Bad("--seconds", v, "seconds above 0");
         o.secondsMs = *ms;
         return std::string();
       }},
      {"--timeout",
       [](const std::string& v, ReadOptions& o) {
         const auto ms = Seconds(v);
         if (!ms) return Bad("--timeout", v, "seconds from 0.001, or 0 for none");
         o.timeoutMs = *ms;
         return std::string();
       }},
      {"--retries",
       [](const std::string& v, ReadOptions& o) {
         const auto n = WholeNumber(v);
         if (!n || *n > 100) return Bad("--retries", v, "a whole number from 0 to 100");
         o.retries = *n;
         return std::string();
       }},
      {"--interval",
       [](const std::string& v, ReadOptions& o) {
         const auto ms = Seconds(v);
         if (!ms || *ms < 100) return Bad("--interval", v, "seconds, at least 0.1");
         o.intervalMs = *ms;
         return std::string();
       }},
      {"--trace",
       [](const std::string& v, ReadOptions& o) {
         o.traceFile = v;
         return v.empty() ? Bad("--trace", v, "a file") : "";
       }},
  };
  return kOptions;
}

}  // namespace

std::int32_t ParseModel(const std::string& text) {
  if (text.size() == 1 && text[0] >= '0' && text[0] < '0' + kModelCount) return text[0] - '0';
  for (std::int32_t m = 0; m < kModelCount; ++m) {
    if (Lower(text) == Lower(ModelName(m))) return m;
  }
  return -1;
}

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  ParseResult result;
  ReadOptions& o = result.options;
  bool actionSeen = false;
  bool valueSeen = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-h" || arg == "--help") {
      o.help = true;
      continue;
    }
    if (arg.rfind("--", 0) == 0) {
      std::string name = arg;
      std::optional<std::string> value;
      if (const auto eq = arg.find('='); eq != std::string::npos) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
      }
      if (name == "--checksum" || name == "--no-checksum") {
        if (value) {
          result.error = name + " takes no value";
          return result;
        }
        o.checksum = name == "--checksum";
        continue;
      }
      const auto& options = ValueOptions();
      const auto it = options.find(name);
      if (it == options.end()) {
        result.error = "unknown option " + name;
        return result;
      }
      if (!value) {
        if (i + 1 >= args.size()) {
          result.error = name + " needs a value";
          return result;
        }
        value = args[++i];
      }
      result.error = it->second(*value, o);
      if (!result.error.empty()) return result;
      continue;
    }
    if (!actionSeen) {
      const auto action = ActionNamed(arg);
      if (!action) {
        result.error = "unknown action '" + arg + "'";
        return result;
      }
      o.action = *action;
      actionSeen = true;
      continue;
    }
    if (o.action == Action::kPrice && !valueSeen) {
      o.value = arg;
      valueSeen = true;
      continue;
    }
    result.error = "unexpected argument '" + arg + "'";
    return result;
  }
  if (o.help) return result;
  if (o.action == Action::kPrice && !valueSeen) {
    result.error = "price needs a value, e.g. price 12,5";
  } else if (o.model < 0) {
    result.error = "--model is required";
  } else if (o.port.empty()) {
    result.error = "--port is required";
  } else if (o.action != Action::kWatch && (o.count != 0 || o.secondsMs != 0)) {
    result.error = "--count and --seconds belong to watch";
  } else if (o.action != Action::kRead && o.retries != 0) {
    result.error = "--retries belongs to read";
  }
  return result;
}

const char* UsageLine() {
  return "usage: trevalo-read --model M --port PORT [OPTION]... [read|watch|tare|zero|clear|"
         "price VALUE]";
}

const char* HelpText() {
  return R"(Usage: trevalo-read --model M --port PORT [OPTION]... [ACTION [VALUE]]
Reads an electronic scale over a serial line, or sends it a command, with the protocols and
line settings of Trevalo. Options may come before and after the action.

Actions:
  read           one reading (default): the answer to an information request (models 0, 3,
                 5), the report after 'P' (models 1 and 4 in request mode), or the next
                 valid status record or report (model 2, continuous modes); the request is
                 sent once (see --retries)
  watch          every reading as it comes, until --count, --seconds or Ctrl+C
  tare           tare (models 0, 1, 3, 5)
  zero           zero the scale (model 1)
  clear          clear (model 1)
  price VALUE    send a unit price (models 0, 3), e.g. 12,5 or 12.5; at most 999.99

Scale and port:
  --model M          0 Mettler Toledo Tiger 15, 1 Mettler Toledo Wildcat,
                     2 Mettler Toledo Kingbird, 3 ICS NT, 4 Mettler Toledo Tiger E, 5 ICS AW;
                     the number or the name, in any case
  --port PORT        a device (/dev/ttyUSB0, /dev/pts/3, \\.\COM12) or COM<n>; on Linux COM<n>
                     is the device of key COM<n> in section Ports of the settings file, else
                     /dev/ttyS<n-1>
  --settings FILE    the settings file (default: the window's own when there is one,
                     Trevalo.ini beside the program, or ~/.config/trevalo/Trevalo.ini where
                     the program's folder cannot be written): the model's line settings, output
                     mode and check character as the window has them, unless an option below
                     says otherwise; section Ports maps COM<n>; [Trace] MaxSizeMB
  --baud N           1200, 2400, 4800 or 9600 (models 1, 2, 4; default: the settings file's,
                     else 9600)
  --data-bits 7|8    models 1, 2 (default: the settings file's, else 7)
  --parity none|even|odd        models 1, 2 (default: the settings file's, else even)
  --stop-bits 1|2    models 1, 2 (default: the settings file's, else 2)
                     Models 0, 3, 5 run at 4800 8 even 1 and model 4 at 8 none 1: they refuse
                     any other setting.
  --mode request|continuous     models 1, 2: the scale's output mode (default: the
                                settings file's, else request)
  --checksum, --no-checksum     model 1 in continuous mode: status records carry a check
                                character (default: the settings file's, else on)

Output and time:
  --format text|csv|json  text (default): the time, then what Trevalo's window shows, separated
                     by tabs; csv: a header, then time (ISO 8601 with milliseconds), model,
                     weight, unit, price, cost, net_gross, flags, raw (hex); json: one object
                     per line with the same fields, plus text for models 1, 2, 4. csv and
                     json write numbers with a point; text follows the locale.
  --timeout S        longest wait for a reading, in seconds with a point or a comma (default
                     3, at least 0.001; 0 waits for ever); in watch, the longest gap between
                     two readings
  --retries N        read: ask again up to N times when a request has no answer within
                     --timeout (default 0)
  --count N          watch: stop after N readings
  --seconds S        watch: stop after S seconds
  --interval S       watch: how often models read on request are asked (default 1)
  --trace FILE       append every byte sent, received and discarded, each record read (with
                     what it means) or bytes dropped (with why), and the port's events, to
                     FILE, a regular file, one line each ("2026-12-17 06:30:00.125 COM3 >
                     00 00 03"); the port is named COM<n> as the window names it (the number
                     that leads to the device), else by the device's path; past [Trace]
                     MaxSizeMB (default 10) FILE moves to FILE.1 and a new one starts
  -h, --help         this text

Exit status: 0 with a reading (or the command sent, or the reader of the output gone), 1 the
output cannot be written, 2 bad arguments, 3 the port cannot be opened (missing, no
permission, busy, the system console), 4 no valid answer within the time-out, 5 a line or
checksum failure that persists. Ctrl+C, SIGTERM and SIGHUP end it between two steps, the
port closed and its lock file removed.
Messages go to standard error, one line each.

Examples:
  trevalo-read --model 0 --port /dev/ttyUSB0                 Tiger 15: weight, price, cost
  trevalo-read --model 0 --port COM1 price 12,5              Tiger 15: set the unit price
  trevalo-read --model 1 --port /dev/ttyUSB0 --baud 9600 --data-bits 7 --parity even \
               --stop-bits 2                                 Wildcat: the printed report
  trevalo-read --model "mettler toledo wildcat" --port COM2 --mode continuous \
               watch --count 10 --format csv                 Wildcat: ten status records
  trevalo-read --model 2 --port /dev/ttyS1 --mode continuous watch --format json
                                                             Kingbird: status records
  trevalo-read --model "ICS NT" --port /dev/ttyUSB0 watch --seconds 60 --format csv
                                                             ICS NT: a minute of readings
  trevalo-read --model 4 --port /dev/ttyUSB0 --baud 4800     Tiger E: the printed report
  trevalo-read --model 5 --port COM3 --settings Trevalo.ini  ICS AW: the whole weight
  trevalo-read --model 3 --port /dev/ttyUSB0 watch --timeout 0 --format csv >> scale.csv
                                                             log a scale overnight
)";
}

}  // namespace trevalo::cli
