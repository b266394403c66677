/*
 * Simulates one scale as a state machine with no I/O. Receive turns incoming bytes into commands
 * that change the state or schedule answers. Advance releases whatever time has made due: delayed
 * answers, continuous records and the pauseless stream. All output collects in output_ and events_
 * until TakeOutput and TakeEvents empty them. The caller passes the same monotonic milliseconds to
 * every call and asks NextDueMs when to call Advance again. RestartOutput must follow any change
 * of mode, rate, power or line settings, because the schedule fields are reset only there.
 */
#include "Scale.h"

#include <algorithm>
#include <utility>

#include "LetterProtocol.h"
#include "LinePacer.h"

namespace scalesim {
namespace {

// How often the pauseless stream is topped up; the line's byte rate sets how much each time.
constexpr std::int64_t kStreamStepMs = 10;
// After a stall longer than this the stream starts afresh instead of bursting to catch up.
constexpr std::int64_t kStreamMaxBacklog = 256;

}  // namespace

// RestartOutput(0) sets up the schedule for the initial state, so a continuous model has a record
// due on the first Advance.
Scale::Scale(const ScaleState& initial, std::uint32_t seed) : state_(initial), random_(seed) {
  RestartOutput(0);
}

void Scale::Queue(const std::string& bytes) {
  std::string line = bytes;
  // Every output path ends here, so answers, records and injections alike have bit 7 cleared on a
  // 7-bit line.
  if (state_.line.dataBits == 7) {
    for (char& c : line) c = static_cast<char>(c & 0x7F);
  }
  output_ += line;
}

void Scale::Reply(std::string bytes, std::int64_t nowMs, const char* what) {
  Event(std::string("answer: ") + what + " (" + std::to_string(bytes.size()) + " bytes)");
  // With no delay the answer goes straight to output. Otherwise it waits in pending_ until Advance
  // reaches its due time: a request at 1000 ms with replyDelayMs 250 is queued by the first
  // Advance at or after 1250.
  if (state_.replyDelayMs <= 0) {
    Queue(bytes);
  } else {
    pending_.push_back({nowMs + state_.replyDelayMs, std::move(bytes)});
  }
}

void Scale::Receive(std::string_view bytes, std::int64_t nowMs) {
  nowMs_ = nowMs;
  // While the scale is off, incoming bytes are dropped entirely and never reach the frame parser.
  if (!state_.powered) {
    Event("ignored " + std::to_string(bytes.size()) + " bytes: power off");
    return;
  }
  if (IsDigitModel(state_.model)) {
    // The parser keeps a running count of skipped bytes, so the difference across this Feed is
    // what this call discarded.
    const std::size_t skippedBefore = digitParser_.Skipped();
    for (const DigitCommand& command : digitParser_.Feed(bytes)) OnDigitCommand(command, nowMs);
    if (digitParser_.Skipped() != skippedBefore) {
      Event("skipped " + std::to_string(digitParser_.Skipped() - skippedBefore) +
            " bytes outside any frame");
    }
  } else {
    // Letter models react to each byte on its own, with no framing or buffering between calls.
    for (char letter : bytes) OnLetter(letter, nowMs);
  }
}

void Scale::OnDigitCommand(const DigitCommand& command, std::int64_t nowMs) {
  switch (command.kind) {
    case DigitCommandKind::Tare:
      // Tare takes the whole current gross, so Net() is zero until gross changes.
      state_.tare = state_.gross;
      Event("tare: tare " + FormatAmount(state_.tare, 3));
      break;
    case DigitCommandKind::PriceTransfer:
      state_.price = command.price;
      Event("price transfer: price " + FormatAmount(state_.price, 2));
      break;
    case DigitCommandKind::DataRequest:
      if (state_.mode == OutputMode::Pauseless) {
        // The stream already carries the records; an answer would split one of them.
        Event("data request: already streaming");
      } else {
        Reply(Record(), nowMs, "data request");
      }
      break;
  }
}

void Scale::OnLetter(char letter, std::int64_t nowMs) {
  const bool wildcat = state_.model == ScaleModel::Wildcat;
  // Letter bytes reach here only for Wildcat, Kingbird and TigerE. Kingbird answers nothing, so
  // every byte it receives ends in the ignored branch.
  if (letter == 'P' && (wildcat || state_.model == ScaleModel::TigerE)) {
    Reply(Report(), nowMs, "report");
  } else if (wildcat && letter == 'T') {
    state_.tare = state_.gross;
    Event("T: tare " + FormatAmount(state_.tare, 3));
  } else if (wildcat && letter == 'C') {
    state_.tare = 0;
    Event("C: tare cleared");
  } else if (wildcat && letter == 'Z') {
    state_.gross = 0;
    state_.notZeroed = false;
    Event("Z: zeroed");
  } else {
    Event("ignored byte " + std::to_string(static_cast<unsigned char>(letter)));
  }
}

std::int64_t Scale::RecordPeriodMs() const {
  // Without a pause the period follows the rate: rate 10 gives 100 ms, rate 3 gives 333 ms, and a
  // rate of 0 is treated as 1, giving 1000 ms.
  if (state_.pauseMs < 0) return 1000 / std::max(1, state_.rate);
  const std::int64_t lineNs = static_cast<std::int64_t>(Record().size()) *
                              CharacterNs(BitsPerCharacter(state_.line), state_.line.baud);
  // The record's line time is rounded up to whole milliseconds before the pause is added:
  // 18,750,001 ns becomes 19 ms, and with pauseMs 50 the period is 69 ms.
  return (lineNs + 999999) / 1000000 + state_.pauseMs;
}

std::string Scale::Record() const {
  switch (state_.model) {
    case ScaleModel::Wildcat:
      return EncodeStatusRecord(state_, state_.checksum);
    case ScaleModel::Kingbird:
      // Kingbird always sends the 18th byte; the program never tests it.
      return EncodeStatusRecord(state_, true);
    case ScaleModel::IcsAw:
      return EncodeWholeWeightRecord(state_.Net());
    // Tiger15, IcsNt and TigerE land here. TigerE never sends this on its own: the continuous and
    // pauseless paths skip it, and SendRecord, SendCorrupt and SendShort refuse it.
    default:
      return EncodeDigitRecord(state_.Net(), state_.price);
  }
}

void Scale::RestartOutput(std::int64_t nowMs) {
  nowMs_ = nowMs;
  // -1 means no continuous record is scheduled; only Continuous mode on a model with continuous
  // output sets a time below. Pauseless mode uses the stream counters instead.
  nextRecordMs_ = -1;
  streamRest_.clear();
  streamStartMs_ = nowMs;
  streamSent_ = 0;
  if (!state_.powered) {
    // Power off also discards delayed answers, so nothing asked before the power cut is sent after
    // power returns.
    pending_.clear();
    return;
  }
  if (state_.mode == OutputMode::Continuous && ModelHasContinuousOutput(state_.model)) {
    nextRecordMs_ = nowMs;
  }
}

void Scale::Advance(std::int64_t nowMs) {
  nowMs_ = nowMs;
  if (!state_.powered) return;
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->dueMs <= nowMs) {
      Queue(it->bytes);
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  // A record that falls due while the line is busy waits without moving the schedule, and goes out
  // on the first Advance after the line frees.
  if (nextRecordMs_ >= 0 && nowMs >= nextRecordMs_ && !lineBusy_) {
    Queue(Record());
    const std::int64_t period = RecordPeriodMs();
    // Stepping from the scheduled time rather than from now keeps the pace. Due at 1000 with a 100
    // ms period and sent at 1005, the next is due at 1100. Sent at 1250 instead, 1100 has already
    // passed, so the next is set to 1350.
    nextRecordMs_ += period;
    // Late by a whole period (the process was held up): keep the pace, drop the backlog.
    if (nextRecordMs_ <= nowMs) nextRecordMs_ = nowMs + period;
  }
  if (state_.mode == OutputMode::Pauseless && ModelHasContinuousOutput(state_.model)) {
    // The stream owes bytes in proportion to the time since streamStartMs_. At 9600 baud 8N1 (10
    // bits) that is 960 characters a second, so 500 ms after the start 480 bytes are owed, less
    // those already sent.
    const std::int64_t charsPerSecond = state_.line.baud / BitsPerCharacter(state_.line);
    std::int64_t due = (nowMs - streamStartMs_) * charsPerSecond / 1000 - streamSent_;
    // After a stall the owed count is discarded and the stream restarts with one byte, instead of
    // sending hundreds of bytes in a single write.
    if (due > kStreamMaxBacklog) {
      streamStartMs_ = nowMs;
      streamSent_ = 0;
      due = 1;
    }
    std::string chunk;
    while (due > 0) {
      // A new record is built only when the previous one is used up, so each record on the stream
      // is internally consistent and a change of state shows from the next record on.
      if (streamRest_.empty()) streamRest_ = Record();
      const auto n = std::min<std::size_t>(static_cast<std::size_t>(due), streamRest_.size());
      chunk += streamRest_.substr(0, n);
      streamRest_.erase(0, n);
      due -= static_cast<std::int64_t>(n);
      streamSent_ += static_cast<std::int64_t>(n);
    }
    Queue(chunk);
  }
}

std::int64_t Scale::NextDueMs() const {
  if (!state_.powered) return -1;
  // While the line is busy the continuous record is left out, so the caller waits on its own line
  // instead of waking for a record that cannot go yet.
  std::int64_t next = lineBusy_ ? -1 : nextRecordMs_;
  auto earliest = [&next](std::int64_t t) {
    if (t >= 0 && (next < 0 || t < next)) next = t;
  };
  for (const Pending& p : pending_) earliest(p.dueMs);
  if (state_.mode == OutputMode::Pauseless && ModelHasContinuousOutput(state_.model)) {
    // In pauseless mode the stream asks to be topped up kStreamStepMs after the last time the
    // scale was given.
    earliest(nowMs_ + kStreamStepMs);
  }
  return next;
}

std::string Scale::TakeOutput() {
  // Exchanging with an empty string hands over everything queued and leaves output_ empty for the
  // next round.
  return std::exchange(output_, {});
}

std::vector<std::string> Scale::TakeEvents() {
  return std::exchange(events_, {});
}

std::string Scale::SendReport() {
  if (!state_.powered) return "the scale is off";
  if (IsDigitModel(state_.model))
    return "model " + std::to_string(ModelNumber(state_.model)) + " prints no report";
  Queue(Report());
  return {};
}

std::string Scale::SendRecord() {
  if (!state_.powered) return "the scale is off";
  if (state_.model == ScaleModel::TigerE) return "model 4 sends no records";
  Queue(Record());
  return {};
}

std::string Scale::SendGarbage(int count) {
  if (!state_.powered) return "the scale is off";
  if (count < 1 || count > 1000) return "count must be 1 to 1000";
  std::uniform_int_distribution<int> byte(0, 255);
  std::string garbage;
  // Rejected bytes are drawn again, so exactly count bytes are always queued.
  while (static_cast<int>(garbage.size()) < count) {
    const int b = byte(random_);
    // Nothing that reads as a start byte, on a 7-bit line either.
    if ((b & 0x7F) != kStx) garbage += static_cast<char>(b);
  }
  Queue(garbage);
  return {};
}

std::string Scale::SendCorrupt() {
  if (!state_.powered) return "the scale is off";
  if (state_.model == ScaleModel::TigerE) return "model 4 sends no records";
  std::string record;
  if (IsDigitModel(state_.model)) {
    record = Record();
    record[3] = ' ';
  } else {
    // The check character is forced on here even when the Wildcat's checksum setting is off, so
    // there is always an 18th byte to spoil. A value of 0x7F becomes 0x00, and its top bit is
    // kept.
    record = EncodeStatusRecord(state_, true);
    // Off by one in the low 7 bits, so the fault survives a 7-bit line.
    record[17] = static_cast<char>((record[17] & 0x80) | ((record[17] + 1) & 0x7F));
  }
  Queue(record);
  return {};
}

std::string Scale::SendShort(int length) {
  if (!state_.powered) return "the scale is off";
  if (state_.model == ScaleModel::TigerE) return "model 4 sends no records";
  const std::string record = Record();
  const int size = static_cast<int>(record.size());
  // For a 20-byte record, -1 becomes 19 and only 1 to 19 are accepted; the whole record and zero
  // bytes are both refused.
  if (length < 0) length = size - 1;
  if (length < 1 || length >= size) {
    return "length must be 1 to " + std::to_string(size - 1);
  }
  Queue(record.substr(0, static_cast<std::size_t>(length)));
  return {};
}

}  // namespace scalesim
