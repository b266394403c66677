/*
 * Parses the command line into Options and supplies the --help text. Arguments are first split
 * into a name and an inline value. Each --model is then read in a separate pass, because the
 * model's DefaultState is the state that the other options change. Options are then applied left
 * to right: flags run a lambda, while value options take their inline value or the next argument
 * and pass it to a setter that returns an error text. The first error stops parsing with a message
 * naming the option. An empty return means success, after a last check that rejects model 4
 * outside request mode.
 */
#include "Options.h"

#include <functional>
#include <map>

#include "CommandInterpreter.h"
#include "ValueParsing.h"

namespace scalesim {

std::string ParseOptions(const std::vector<std::string>& args, Options& options) {
  // Split "--name=value" and find the model first: the other options change its defaults.
  std::vector<std::pair<std::string, std::string>> given;  // name, value ("" when inline none)
  // Tells "--name=" with an empty value apart from a name with no "=", which the empty second
  // string alone cannot.
  std::vector<bool> hasInline;
  for (const std::string& arg : args) {
    const auto eq = arg.find('=');
    // Only arguments starting with "--" are split at "="; "-v=x" or a bare value stays whole as a
    // name.
    if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      given.emplace_back(arg.substr(0, eq), arg.substr(eq + 1));
      hasInline.push_back(true);
    } else {
      // A word with no inline value is stored as a name; the main loop later takes it as the value
      // of the option before it.
      given.emplace_back(arg, "");
      hasInline.push_back(false);
    }
  }

  ScaleModel model = ScaleModel::Tiger15;
  // Its value is the inline text or the following argument; the last valid --model wins, and an
  // invalid one fails at once.
  for (std::size_t i = 0; i < given.size(); ++i) {
    if (given[i].first != "--model") continue;
    const std::string value =
        hasInline[i] ? given[i].second : (i + 1 < given.size() ? given[i + 1].first : "");
    const auto parsed = ParseInt(value, 0, kScaleModelCount - 1);
    if (!parsed) return "--model needs a number from 0 to 5";
    model = static_cast<ScaleModel>(*parsed);
  }
  // Replaces whatever state options held, so the starting values come from the model alone before
  // any other option applies.
  options.state = DefaultState(model);
  ScaleState& s = options.state;

  using Setter = std::function<std::string(const std::string&)>;
  // --model has a setter that does nothing, so the main loop consumes its value without applying
  // it a second time.
  const std::map<std::string, Setter> withValue = {
      {"--model", [](const std::string&) { return std::string(); }},
      {"--device",
       [&](const std::string& v) {
         options.device = v;
         return std::string();
       }},
      {"--weight", [&](const std::string& v) { return SetAmount(v, s.gross); }},
      {"--tare", [&](const std::string& v) { return SetAmount(v, s.tare); }},
      {"--price", [&](const std::string& v) { return SetPrice(v, s.price); }},
      {"--unit", [&](const std::string& v) { return SetUnit(v, s.unit); }},
      {"--point", [&](const std::string& v) { return SetInt(v, 0, 7, s.pointCode); }},
      {"--mode", [&](const std::string& v) { return SetMode(v, s.mode); }},
      {"--data-bits", [&](const std::string& v) { return SetInt(v, 7, 8, s.line.dataBits); }},
      {"--baud", [&](const std::string& v) { return SetBaud(v, s.line.baud); }},
      {"--parity", [&](const std::string& v) { return SetParity(v, s.line.parity); }},
      {"--stop-bits", [&](const std::string& v) { return SetInt(v, 1, 2, s.line.stopBits); }},
      {"--rate", [&](const std::string& v) { return SetInt(v, 1, 1000, s.rate); }},
      {"--pause", [&](const std::string& v) { return SetInt(v, 0, 60000, s.pauseMs); }},
      {"--delivery", [&](const std::string& v) { return SetDelivery(v, s.delivery); }},
      {"--jitter", [&](const std::string& v) { return SetInt(v, 0, 1000, s.jitterMs); }},
      {"--reply-delay", [&](const std::string& v) { return SetInt(v, 0, 60000, s.replyDelayMs); }},
      {"--seed",
       [&](const std::string& v) {
         int seed = 0;
         const std::string error = SetInt(v, 0, 1000000000, seed);
         // The range 0..1000000000 fits in both int and uint32, so the cast keeps the number.
         options.seed = static_cast<std::uint32_t>(seed);
         return error;
       }},
  };
  const std::map<std::string, std::function<void()>> flags = {
      {"--unstable", [&] { s.unstable = true; }},
      {"--overload", [&] { s.overload = true; }},
      {"--not-zeroed", [&] { s.notZeroed = true; }},
      {"--off", [&] { s.powered = false; }},
      {"--pauseless", [&] { s.mode = OutputMode::Pauseless; }},
      {"--paced",
       [&] {
         // Byte delivery is chosen only when s.Paced() is false; options apply in order, so a
         // later --delivery chunk undoes this.
         if (!s.Paced()) s.delivery.kind = DeliveryKind::Byte;
       }},
      {"--checksum", [&] { s.checksum = true; }},
      {"--no-checksum", [&] { s.checksum = false; }},
      {"--verbose", [&] { options.verbose = true; }},
      {"-v", [&] { options.verbose = true; }},
      {"--help", [&] { options.help = true; }},
      {"-h", [&] { options.help = true; }},
  };

  // A later option overrides an earlier one on the same field: --pauseless then --mode request
  // ends in request mode.
  for (std::size_t i = 0; i < given.size(); ++i) {
    const std::string& name = given[i].first;
    if (const auto flag = flags.find(name); flag != flags.end()) {
      // A flag written as --name=value is refused, even with an empty value.
      if (hasInline[i]) return name + " takes no value";
      flag->second();
    } else if (const auto setter = withValue.find(name); setter != withValue.end()) {
      std::string value;
      if (hasInline[i]) {
        value = given[i].second;
      } else if (i + 1 < given.size()) {
        // The next argument is taken whatever it looks like, so "--device --verbose" sets the
        // device to "--verbose".
        value = given[++i].first;
      } else {
        return name + " needs a value";
      }
      const std::string error = setter->second(value);
      // The error is prefixed with the option, as in "--rate: " followed by the setter's text.
      if (!error.empty()) return name + ": " + error;
    } else {
      // Bare words and single-dash names other than -v and -h end up here.
      return "unknown option " + name + " (see --help)";
    }
  }
  // Checked after every option, so the final mode is the one that counts, whether it came from
  // --mode, --pauseless or the model default.
  if (model == ScaleModel::TigerE && s.mode != OutputMode::Request) {
    return "model 4 only answers requests";
  }
  return {};
}

// The options text is followed by CommandHelp(), the same text the "help" command answers with.
std::string HelpText() {
  return R"(Usage: scale-sim [options]

Plays one of the six scale models on a new pseudo-terminal (or on a serial device) so that
Trevalo, or a script, can talk to it. The first line on standard output is the device path
alone; map the program's COM port to it (section Ports of Trevalo.ini, e.g. COM1=/dev/pts/3).
Then each line typed on standard input is a command (below), answered with one line
"ok: ..." or "error: ...". Stops on SIGINT, SIGTERM, "quit", or end of input at a terminal;
with input from a file or /dev/null it keeps serving after the end of input.

Models:
  0  Mettler Toledo Tiger 15  answers 00 00 03 with the 18-digit record (weight, price, cost);
                              00 00 02 + six price digits sets the price; 00 00 01 tares
  1  Mettler Toledo Wildcat   'T' tare, 'C' clear tare, 'Z' zero, 'P' printed report (CR LF);
                              continuous: 17-byte status records, 18 with the check character
  2  Mettler Toledo Kingbird  continuous: 18-byte status records; request: a report framed
                              by STX with LF line ends, sent by the "report" command
  3  ICS NT                   as model 0; by default sends records on its own
  4  Mettler Toledo Tiger E   'P' printed report starting with STX
  5  ICS AW                   as model 3, the whole weight in the first six digits

Options (--name value or --name=value):
  --model N          scale model 0..5 (default 0); sets the defaults below
  --device PATH      talk on this serial device instead of a new pseudo-terminal
  --baud N           1200, 2400, 4800 or 9600 (models 0, 3, 5: 4800; 1, 2, 4: 9600); sets a
                     serial device's speed and the pace of pauseless output
  --data-bits 7|8    7 cuts bit 7 off every byte sent, as a 7-bit line does (models 1, 2: 7)
  --parity none|even|odd, --stop-bits 1|2
                     line framing of a serial device (models 0, 3, 5: even, 1; 1, 2: even,
                     2; 4: none, 1)
  --weight W         gross weight in the scale's unit (default 1.234; model 5: 1234)
  --tare T           tare (default 0); net = gross - tare
  --price P          unit price, two decimals are sent (default 12.34)
  --unit kg|lb|g     unit of the status records and reports (default kg; model 5: g)
  --point N          decimal point code 0..7 of status records and reports: 3..7 give N-2
                     decimals, 0..2 none (default 5; model 5: 2)
  --unstable         weight not stable
  --overload         overloaded
  --not-zeroed       not zeroed at power-on
  --off              start switched off: answers nothing, sends nothing
  --mode M           request, continuous or pauseless (default request; models 3, 5:
                     continuous); model 4 has request only
  --pauseless        the same as --mode pauseless: records back to back at the line's pace
  --rate N           continuous records per second, 1..1000 (default 10)
  --pause MS         continuous: MS of silence between one record's last byte on the line
                     and the next record, instead of --rate (0: back to back)
  --paced            send one byte at a time at the line's pace (baud, data bits, parity,
                     stop bits), as a real scale's serial line does, instead of each record
                     or answer in one write; "ok" then means queued, not yet sent (the
                     same as --delivery byte)
  --delivery D       how the bytes reach the program, as the hardware between hands them over:
                       chunk    each record or answer in one write (the default)
                       byte     one byte at a time at the line's pace (--paced)
                       fifo:N   at the line's pace through a UART's receive FIFO: N bytes at a
                                time, or what is left four character times after the last byte
                                (N 1..64; a PC's 16550 uses 8 or 14)
                       usb:MS   at the line's pace through a USB adapter: what has arrived every
                                MS ms (its latency timer, FTDI's default 16) and at once when 64
                                bytes are in
                     with --pause 0 (or --pauseless) the records still follow back to back
  --jitter MS        each hand-over comes late by a random 0..MS ms, as on a loaded machine;
                     the order of the bytes is kept (default 0)
  --checksum, --no-checksum
                     model 1: status records carry the check character (default on)
  --reply-delay MS   wait this long before answering a command (default 0)
  --seed N           seed of the "garbage" bytes (default 1)
  -v, --verbose      log what the scale receives and answers on standard error
  -h, --help         this text

)" + CommandHelp();
}

}  // namespace scalesim
