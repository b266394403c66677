#include "CommandInterpreter.h"

#include <sstream>
#include <vector>

#include "ValueParsing.h"

namespace scalesim {
namespace {

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string Ok(const std::string& what) {
  return "ok: " + what;
}
std::string Error(const std::string& what) {
  return "error: " + what;
}
const char* OnOff(bool on) {
  return on ? "on" : "off";
}

}  // namespace

std::string CommandHelp() {
  return R"(Commands on standard input, one per line:
  weight W               set the gross weight
  tare [T]               set the tare (without T: tare off the gross weight)
  price P                set the unit price
  unit kg|lb|g           set the unit
  point N                set the decimal point code 0..7
  stable, unstable       the weight settles or moves
  overload on|off        overload
  not-zeroed on|off      not zeroed at power-on
  power on|off           switch the scale; off answers nothing and sends nothing
  mode request|continuous|pauseless
  rate N                 continuous records per second
  pause MS|off           continuous: silence after each record instead of the rate
  paced on|off           one byte at a time at the line's pace
  delivery D             chunk, byte, fifo:N or usb:MS (see --delivery)
  jitter MS              each hand-over late by a random 0..MS ms
  checksum on|off        model 1: check character after each status record
  bits 7|8               data bits: 7 cuts bit 7 off every byte sent
  delay MS               wait before answering a command
  report                 send the printed report now (models 1, 2, 4)
  record                 send one record now (not model 4)
  garbage N              send N random bytes, none of them STX
  corrupt                send one record with a wrong check character (models 1, 2), or
                         with a space in the weight's units digit (models 0, 3, 5)
  short [N]              send a record cut to N bytes (default: all but the last)
  status                 print the state on one line
  help                   this list
  quit                   stop the simulator
)";
}

CommandResult ExecuteCommand(Scale& scale, const std::string& line, std::int64_t nowMs) {
  const std::vector<std::string> w = Words(line);
  if (w.empty() || w[0][0] == '#') return {};
  ScaleState& s = scale.State();
  const std::string& name = w[0];
  const std::string arg = w.size() > 1 ? w[1] : "";
  if (w.size() > 2) return {Error("too many words for '" + name + "'")};

  // A command with one required value: `error` from setting it, `shown` the value now held
  // (each computed before the call, in that order).
  auto withValue = [&](const std::string& error, const std::string& shown) -> CommandResult {
    if (arg.empty()) return {Error(name + " needs a value (see help)")};
    if (!error.empty()) return {Error(name + ": " + error)};
    return {Ok(name + " " + shown)};
  };
  auto onOff = [&](bool& target, bool restart) -> CommandResult {
    const auto value = ParseOnOff(arg);
    if (!value) return {Error(name + " needs on or off")};
    target = *value;
    if (restart) scale.RestartOutput(nowMs);
    return {Ok(name + " " + OnOff(target))};
  };
  auto sent = [&](const std::string& error, const std::string& what) -> CommandResult {
    return {error.empty() ? Ok(what) : Error(error)};
  };

  if (name == "weight") {
    const std::string e = arg.empty() ? "" : SetAmount(arg, s.gross);
    return withValue(e, FormatAmount(s.gross, 3));
  }
  if (name == "tare") {
    if (arg.empty()) {
      s.tare = s.gross;
      return {Ok("tare " + FormatAmount(s.tare, 3))};
    }
    const std::string e = SetAmount(arg, s.tare);
    return withValue(e, FormatAmount(s.tare, 3));
  }
  if (name == "price") {
    const std::string e = arg.empty() ? "" : SetPrice(arg, s.price);
    return withValue(e, FormatAmount(s.price, 2));
  }
  if (name == "unit") {
    const std::string e = SetUnit(arg, s.unit);
    return withValue(e, UnitName(s.unit));
  }
  if (name == "point") {
    const std::string e = arg.empty() ? "" : SetInt(arg, 0, 7, s.pointCode);
    return withValue(e, std::to_string(s.pointCode));
  }
  if (name == "stable" || name == "unstable") {
    if (!arg.empty()) return {Error(name + " takes no value")};
    s.unstable = name == "unstable";
    return {Ok(name)};
  }
  if (name == "overload") return onOff(s.overload, false);
  if (name == "not-zeroed") return onOff(s.notZeroed, false);
  if (name == "checksum") return onOff(s.checksum, false);
  if (name == "power") return onOff(s.powered, true);
  if (name == "mode") {
    OutputMode mode = s.mode;
    const std::string e = arg.empty() ? "" : SetMode(arg, mode);
    if (e.empty() && !arg.empty() && s.model == ScaleModel::TigerE && mode != OutputMode::Request) {
      return {Error("model 4 only answers requests")};
    }
    s.mode = mode;
    if (e.empty() && !arg.empty()) scale.RestartOutput(nowMs);
    return withValue(e, ModeName(s.mode));
  }
  if (name == "rate") {
    const std::string e = arg.empty() ? "" : SetInt(arg, 1, 1000, s.rate);
    if (e.empty() && !arg.empty()) scale.RestartOutput(nowMs);
    return withValue(e, std::to_string(s.rate));
  }
  if (name == "pause") {
    if (arg == "off") {
      s.pauseMs = -1;
      scale.RestartOutput(nowMs);
      return {Ok("pause off")};
    }
    const std::string e = arg.empty() ? "" : SetInt(arg, 0, 60000, s.pauseMs);
    if (e.empty() && !arg.empty()) scale.RestartOutput(nowMs);
    return withValue(e, std::to_string(s.pauseMs));
  }
  if (name == "paced") {
    bool paced = s.Paced();
    const CommandResult result = onOff(paced, false);
    if (paced != s.Paced()) s.delivery.kind = paced ? DeliveryKind::Byte : DeliveryKind::Chunk;
    return result;
  }
  if (name == "delivery") {
    const std::string e = arg.empty() ? "" : SetDelivery(arg, s.delivery);
    return withValue(e, DeliveryName(s.delivery));
  }
  if (name == "jitter") {
    const std::string e = arg.empty() ? "" : SetInt(arg, 0, 1000, s.jitterMs);
    return withValue(e, std::to_string(s.jitterMs));
  }
  if (name == "bits") {
    const std::string e = arg.empty() ? "" : SetInt(arg, 7, 8, s.line.dataBits);
    return withValue(e, std::to_string(s.line.dataBits));
  }
  if (name == "delay") {
    const std::string e = arg.empty() ? "" : SetInt(arg, 0, 60000, s.replyDelayMs);
    return withValue(e, std::to_string(s.replyDelayMs));
  }
  if (name == "report") return sent(scale.SendReport(), "report sent");
  if (name == "record") return sent(scale.SendRecord(), "record sent");
  if (name == "corrupt") return sent(scale.SendCorrupt(), "corrupted record sent");
  if (name == "garbage") {
    const auto count = ParseInt(arg, 1, 1000);
    if (!count) return {Error("garbage needs a count from 1 to 1000")};
    return sent(scale.SendGarbage(*count), "garbage " + arg + " bytes sent");
  }
  if (name == "short") {
    int length = -1;
    if (!arg.empty()) {
      const auto parsed = ParseInt(arg, 1, 1000);
      if (!parsed) return {Error("short needs a length")};
      length = *parsed;
    }
    const std::string e = scale.SendShort(length);
    const int size = static_cast<int>(scale.Record().size());
    return sent(
        e, "short record of " + std::to_string(length < 0 ? size - 1 : length) + " bytes sent");
  }
  if (name == "status") return {Ok(StatusLine(s))};
  if (name == "help") return {CommandHelp()};
  if (name == "quit" || name == "exit") return {Ok("quit"), true};
  return {Error("unknown command '" + name + "' (try help)")};
}

}  // namespace scalesim
