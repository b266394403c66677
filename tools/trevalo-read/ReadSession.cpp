#include "ReadSession.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "ConsoleUi.h"
#include "DevicePort.h"
#include "Interrupt.h"
#include "ReadingCapture.h"
#include "ReadingFormat.h"
#include "ScaleSetup.h"
#include "acquisition/DigitRecordFramer.h"
#include "acquisition/PollingTimer.h"
#include "core/Errors.h"
#include "core/FormatSettings.h"
#include "core/Models.h"
#include "protocols/Commands.h"
#include "protocols/ContinuousOutput.h"
#include "protocols/FrameReading.h"
#include "protocols/LetterCommands.h"
#include "protocols/ThreeByteCommands.h"
#include "serial/LineTap.h"
#include "serial/Link.h"
#include "serial/TraceFile.h"
#include "settings/DeviceSettings.h"
#include "settings/TraceSettings.h"

namespace trevalo::cli {
namespace {

// Sets the tap's frame reader for the session and puts the one before back.
class ScopedFrameReader {
 public:
  explicit ScopedFrameReader(FrameReader reader) : before_(SetFrameReader(std::move(reader))) {}
  ~ScopedFrameReader() { SetFrameReader(std::move(before_)); }
  ScopedFrameReader(const ScopedFrameReader&) = delete;
  ScopedFrameReader& operator=(const ScopedFrameReader&) = delete;

 private:
  FrameReader before_;
};

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char* kPrefix = "trevalo-read: ";
constexpr milliseconds kTickPeriod{100};
// The window's price field takes at most this many characters.
constexpr std::size_t kPriceFieldLength = 7;
constexpr std::uint32_t kLineErrorMask = CE_FRAME | CE_IOE | CE_RXPARITY;

// How the information request of a model gets its reading.
enum class Requests {
  kNone,         // the scale sends by itself; the tick reads (model 2, continuous modes)
  kSelfReading,  // the request reads the answer itself (model 0, model 1 in request mode)
  kThenTicks,    // the request asks, the tick reads (models 3, 4, 5)
};

Requests RequestsFor(const ModelTraits& traits) {
  // In continuous mode the window's request button is off: the records come by themselves.
  if (InContinuousMode(traits, DeviceSettings.SettingsMode)) return Requests::kNone;
  switch (traits.infoRequest) {
    case InfoRequest::AndWait:
      return Requests::kSelfReading;
    case InfoRequest::Polled:
      return Requests::kThenTicks;
    default:
      return Requests::kNone;
  }
}

// Frame before input/output before parity, as the window tells them.
std::string LineTrouble(std::uint32_t errors) {
  if (errors & CE_FRAME) return "framing errors on the line";
  if (errors & CE_IOE) return "input/output errors on the line";
  return "parity errors on the line";
}

// 1200 -> "1.2", 3000 -> "3".
std::string SecondsText(std::uint32_t ms) {
  std::string text = std::to_string(ms / 1000);
  if (ms % 1000 != 0) {
    std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
    while (fraction.back() == '0') fraction.pop_back();
    text += "." + fraction;
  }
  return text;
}

const char* kLineHint = "; check --baud, --data-bits, --parity and --stop-bits";

// The device and why the last call on it failed, for one line on standard error: the kind of
// failure in plain words, the system's own, and what to do where the fix is the user's.
std::string DeviceCause(const std::string& device, const PortError& cause) {
  std::string text = cause.devicePath.empty() ? device : cause.devicePath;
  if (cause.kind == PortErrorKind::kNone) return text;
  text += cause.kind == PortErrorKind::kBusy ? ": busy, held by another program"
                                             : std::string(": ") + PortErrorKindName(cause.kind);
  if (!cause.systemText.empty()) text += " (" + cause.systemText + ")";
#ifndef _WIN32
  if (cause.kind == PortErrorKind::kNoPermission) {
    text += "; add the user to the dialout group and log in again";
  }
#endif
  return text;
}

class Session {
 public:
  Session(const ReadOptions& options, std::ostream& out, std::ostream& err)
      : o_(options), out_(out), err_(err) {}

  int Run();

 private:
  // What ends the run, if the step decided it.
  using Ending = std::optional<int>;

  int Fail(int code, const std::string& message) {
    err_ << kPrefix << message << '\n';
    return code;
  }
  int Usage(const std::string& message) {
    Fail(kExitUsage, message);
    err_ << UsageLine() << '\n';
    return kExitUsage;
  }

  // The device and the cause of a failed port call.
  std::string Cause(const PortError& cause) const { return DeviceCause(device_, cause); }
  int PortFailure(const EPortError& failure);
  std::optional<int> CheckPrice();
  int Open();
  int SendCommand();
  int ReadOrWatch();
  Ending Step(const std::function<void(AppUi&)>& step);
  Ending RequestStep(std::optional<Clock::time_point> answerDue);

  const ReadOptions& o_;
  std::ostream& out_;
  std::ostream& err_;
  std::string device_;
  ConsoleUi ui_;
  // Every byte the port read since the step began.
  std::string received_;
  std::uint32_t readings_ = 0;
  Clock::time_point lastReading_;
  // A line or checksum failure seen since the last reading.
  std::string trouble_;
};

// The window's checks of the price field, run before the port is opened: with no port open
// the transfer gets as far as its write and fails there, or stops earlier at a bad price.
std::optional<int> Session::CheckPrice() {
  std::string text = o_.value;
  std::replace(text.begin(), text.end(), '.', ',');
  if (text.size() > kPriceFieldLength) {
    return Usage("price '" + o_.value + "' is longer than the scale's 7 characters");
  }
  ui_.priceText = text;
  try {
    TransferPrice(ui_);
  } catch (const ERangeError&) {
    return Usage(PriceTextToNumber(text) < 0 ? "price '" + o_.value + "' is negative"
                                             : "price '" + o_.value + "' is above 999.99");
  } catch (const EConvertError&) {
    return Usage("price '" + o_.value + "' is not a number");
  } catch (const EPortError&) {
    // The write to the port not yet open: every check passed.
  }
  return std::nullopt;
}

int Session::Open() {
  device_ = ResolvePort(o_.port, SettingsFileOf(o_));
  SetSerialPortFactory([this] { return std::make_unique<DevicePort>(device_, received_); });
  try {
    OpenPort(ui_);
  } catch (const EPortError& failure) {
    return PortFailure(failure);
  }
  ui_.bytesWaiting = []() -> std::optional<std::uint32_t> {
    auto* port = dynamic_cast<DevicePort*>(PortHandle.get());
    if (port == nullptr) return std::nullopt;
    return port->Waiting();
  };
  ui_.characterTime = std::chrono::microseconds(LineSilenceMicros() / 3);
  return kExitOk;
}

int Session::Run() {
  if (const std::string error = SetUpScale(o_); !error.empty()) return Usage(error);

  if (o_.action == Action::kPrice) {
    // The window's price rules: the comma marks the fraction.
    Format().decimalSeparator = ',';
    if (const auto ending = CheckPrice()) return *ending;
  } else if (o_.format != OutputFormat::kText) {
    Format().decimalSeparator = '.';
  }

  TraceFile trace;
  if (!o_.traceFile.empty()) {
    const std::string settingsFile = SettingsFileOf(o_);
    // Named as the window names the port; a device no COM number leads to, by its path.
    if (PortNumberOf(o_.port, settingsFile) == 0) {
      trace.NamePort(ResolvePort(o_.port, settingsFile));
    }
    trace.SetNotRegularWords("not a regular file (a FIFO, a device or a folder)");
    std::string reason;
    if (!trace.Start(o_.traceFile, reason, TraceMaxBytes(LoadTraceSettings(settingsFile)))) {
      return Usage("cannot write the trace " + reason);
    }
    trace.OnFailure([this](const std::string& why) {
      err_ << kPrefix << "the trace stopped: " << why << '\n';
    });
  }
  // A record the steps framed says what it means, as in the window's trace; the other lines
  // keep their bytes alone.
  const ScopedFrameReader records([](const LineEvent& event) {
    return event.direction == LineDirection::kRecord ? ReadFrameOfModelInForce(event)
                                                     : std::string();
  });

  if (const int opened = Open(); opened != kExitOk) return opened;
  const int code =
      o_.action == Action::kRead || o_.action == Action::kWatch ? ReadOrWatch() : SendCommand();
  ClosePort();
  return code;
}

int Session::SendCommand() {
  std::function<void(AppUi&)> command;
  switch (o_.action) {
    case Action::kTare:
      command = Button3Command;
      break;
    case Action::kPrice:
    case Action::kClear:
      command = Button1Command;
      break;
    default:
      command = Button5Command;
      break;
  }
  if (const Ending ending = Step(command)) return *ending;
  return kExitOk;
}

int Session::PortFailure(const EPortError& failure) {
  switch (failure.Step()) {
    case PortStep::kOpen:
      return Fail(kExitPort, "cannot open " + Cause(failure.Cause()));
    case PortStep::kWrite:
      return Fail(kExitLineFailure, "cannot write to " + Cause(failure.Cause()));
    case PortStep::kRead:
    case PortStep::kLineQuery:
      break;
  }
  return Fail(kExitLineFailure, "cannot read from " + Cause(failure.Cause()));
}

Session::Ending Session::Step(const std::function<void(AppUi&)>& step) {
  received_.clear();
  ui_.StartStep();
  LineErrors = 0;
  // The session keeps its own time-out; the window's count of unanswered requests stays out.
  NoAnswerCount = 0;
  ForgetPortFailure();
  std::optional<EPortError> portFailure;
  bool raised = false;
  try {
    step(ui_);
  } catch (const EPortError& e) {
    portFailure = e;
  } catch (const AppError&) {
    raised = true;
  }

  if (ui_.stamped) {
    // A polled digit record is what the tick framed; the reads around it took bytes on either
    // side of the silences that framed it.
    const ModelTraits* traits = TraitsAt(ModelIndex);
    if (traits != nullptr && traits->polling == Polling::Records) {
      received_.assign(reinterpret_cast<const char*>(RxBuffer), kDigitRecordSize);
    }
    // A status record is the one the step framed from what it read, whole, in whatever pieces
    // the line handed it over.
    if (traits != nullptr && InContinuousMode(*traits, DeviceSettings.SettingsMode)) {
      received_ = LastStatusRecord();
    }
    const ScaleReading reading = CaptureReading(ui_, received_);
    errno = 0;
    if (readings_ == 0 && o_.format == OutputFormat::kCsv) out_ << CsvHeader() << '\n';
    out_ << FormatReading(reading, o_.format) << '\n' << std::flush;
    if (!out_) {
      // The reader of a pipe has gone (head -3): the quiet end of a filter.
      if (errno == EPIPE) return kExitOk;
      const int error = errno != 0 ? errno : EIO;
      return Fail(kExitOutput, std::string("cannot write the readings: ") + std::strerror(error));
    }
    ++readings_;
    lastReading_ = Clock::now();
    trouble_.clear();
  }

  if (portFailure) return PortFailure(*portFailure);
  // Model 1's request reports line errors at once; they count when they persist.
  if (raised && (LineErrors & kLineErrorMask)) trouble_ = LineTrouble(LineErrors) + kLineHint;
  // A box of the polling tick: a failed read (the port call that failed in this step), or a
  // failure that came ten times in a row.
  if (!ui_.messages.empty()) {
    const auto& failure = LastPortFailure();
    if (failure && (failure->Step() == PortStep::kRead || failure->LineLost())) {
      return PortFailure(*failure);
    }
    if (LineErrors & kLineErrorMask) {
      return Fail(kExitLineFailure, LineTrouble(LineErrors) + " ten times in a row" + kLineHint);
    }
    return Fail(kExitLineFailure,
                "ten status records in a row failed their checksum; check --checksum");
  }
  if (LineErrors & kLineErrorMask) trouble_ = LineTrouble(LineErrors) + kLineHint;
  if (ChecksumErrorCount > 0) trouble_ = "status records fail their checksum; check --checksum";
  return std::nullopt;
}

int Session::ReadOrWatch() {
  const bool watch = o_.action == Action::kWatch;
  const std::uint32_t wanted = watch ? o_.count : 1;
  const Requests requests = RequestsFor(*TraitsAt(ModelIndex));
  const Clock::time_point start = Clock::now();
  lastReading_ = start;
  Clock::time_point nextRequest = start;
  // A record is framed by the silence before it, and nothing is known of the line before the
  // open: a tick first sees the line quiet for as long as a silence takes to prove, then the
  // first request goes out.
  Clock::time_point nextTick = ui_.TimerEnabledAt() + kTickPeriod;
  if (requests == Requests::kThenTicks) {
    nextRequest +=
        std::chrono::microseconds(LineSilenceMicros() + DeliveryLatencyUs(LineSilenceMicros() / 3));
    nextTick = start;
  }
  // read: one request, and --retries more each when the one before had no answer within
  // --timeout; watch: a request every --interval.
  // Without a time-out the one request waits for ever.
  std::uint32_t requestsLeft = watch ? 0 : 1 + (o_.timeoutMs != 0 ? o_.retries : 0);
  std::uint32_t requestsSent = 0;
  std::optional<Clock::time_point> answerDue;

  for (;;) {
    if (Interrupted()) {
      if (readings_ > 0) return kExitOk;
      return Fail(kExitNoAnswer, "interrupted before a reading");
    }
    const bool askNow = watch ? Clock::now() >= nextRequest
                              : requestsLeft > 0 && Clock::now() >= nextRequest &&
                                    (!answerDue || Clock::now() >= *answerDue);
    if (requests != Requests::kNone && askNow) {
      const Clock::time_point asked = Clock::now();
      if (!watch) {
        --requestsLeft;
        if (o_.timeoutMs != 0) answerDue = asked + milliseconds(o_.timeoutMs);
      }
      ++requestsSent;
      if (const Ending ending = RequestStep(answerDue)) return *ending;
      if (watch) nextRequest = asked + milliseconds(o_.intervalMs);
      // The tick purges before it reads: at once, it drops nothing of the answer on its way.
      if (requests == Requests::kThenTicks) nextTick = Clock::now();
    }
    if (wanted != 0 && readings_ >= wanted) return kExitOk;

    if (ui_.TimerEnabled() && Clock::now() >= nextTick) {
      const Clock::time_point ticked = Clock::now();
      if (const Ending ending = Step(Timer1Timer)) return *ending;
      nextTick = std::max(ticked + kTickPeriod, ui_.TimerEnabledAt() + kTickPeriod);
    }
    if (wanted != 0 && readings_ >= wanted) return kExitOk;

    const Clock::time_point now = Clock::now();
    if (watch && o_.secondsMs != 0 && now - start >= milliseconds(o_.secondsMs)) {
      if (readings_ > 0) return kExitOk;
      return Fail(kExitNoAnswer, "no reading from " + device_ + " within --seconds");
    }
    // A read of a scale that is asked ends when its last request is due an answer.
    const bool asking = !watch && requests != Requests::kNone;
    const bool timedOut =
        asking ? requestsLeft == 0 && answerDue && now >= *answerDue
               : o_.timeoutMs != 0 && now - lastReading_ >= milliseconds(o_.timeoutMs);
    if (timedOut) {
      if (!trouble_.empty()) return Fail(kExitLineFailure, trouble_);
      const std::string tries =
          requestsSent > 1 ? " to " + std::to_string(requestsSent) + " requests" : "";
      return Fail(kExitNoAnswer, std::string(readings_ ? "no further reading" : "no answer") +
                                     " from " + device_ + tries + " within " +
                                     SecondsText(o_.timeoutMs) + " s" +
                                     (tries.empty() ? "" : " each") +
                                     "; is the scale on, and are --model and --port right?");
    }

    Clock::time_point wake = now + milliseconds(50);
    if (ui_.TimerEnabled()) wake = std::min(wake, nextTick);
    if (requests != Requests::kNone && (watch || requestsLeft > 0)) {
      wake = std::min(wake, std::max(nextRequest, answerDue.value_or(nextRequest)));
    }
    if (answerDue) wake = std::min(wake, std::max(now, *answerDue));
    std::this_thread::sleep_until(wake);
  }
}

// The information request. Where the step itself waits for an answer of known length (model
// 0), the wait ends as soon as the answer is whole, or when it is due (without a due time, the
// window's fixed wait bounds it, as in watch).
Session::Ending Session::RequestStep(std::optional<Clock::time_point> answerDue) {
  const ModelTraits& traits = *TraitsAt(ModelIndex);
  const bool knownLength =
      traits.infoRequest == InfoRequest::AndWait && traits.protocol == Protocol::ThreeByte;
  if (knownLength) {
    ui_.answerBytes = kDigitRecordSize;
    ui_.answerDeadline = o_.action == Action::kWatch ? std::nullopt
                         : answerDue                 ? answerDue
                                                     : std::optional(Clock::time_point::max());
  }
  const Ending ending = Step(Button4Command);
  ui_.answerBytes = 0;
  ui_.answerDeadline.reset();
  return ending;
}

}  // namespace

int RunSession(const ReadOptions& options, std::ostream& out, std::ostream& err) {
  Session session(options, out, err);
  const int code = session.Run();
  SetSerialPortFactory({});
  return code;
}

}  // namespace trevalo::cli
