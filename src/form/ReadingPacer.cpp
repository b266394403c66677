#include "form/ReadingPacer.h"

#include "core/Models.h"
#include "protocols/RecordFeed.h"
#include "serial/Link.h"
#include "serial/LinkState.h"
#include "settings/DeviceSettings.h"

namespace trevalo {

void ReadingPacer::Reset() {
  awaiting_ = false;
  sentOnce_ = false;
  have_ = 0;
}

void ReadingPacer::Tick() {
  if (ModelIndex != IndexOf(Model::Tiger15) || LinkLost() || !PortHandle || !PortHandle->IsOpen()) {
    Reset();
    return;
  }
  // A new open, or another step that read or purged the line, took the answer's bytes away.
  if (awaiting_ && (openCount_ != LinkOpenCount() || takenElsewhere_ != InputTakenElsewhere())) {
    awaiting_ = false;
  }
  const std::uint64_t now = PortClockMicros();

  if (awaiting_) {
    // What has arrived of the answer, without waiting: the window goes on meanwhile.
    ArrivedInput input;
    if (!ReadArrived(answer_ + have_, kAnswerSize - have_, 0, input)) {
      // A failed read is the link's to tell (a lost device is said once); the pacer asks again.
      Reset();
      return;
    }
    have_ += input.got;
    if (have_ == kAnswerSize) {
      awaiting_ = false;
      FeedRecord({Model::Tiger15, answer_, kAnswerSize, input.endUs});
    } else if (now - sentMicros_ > kAnswerMicros) {
      awaiting_ = false;
    }
    if (awaiting_) return;
  }

  if (sentOnce_ && now - sentMicros_ < kPaceMicros) return;
  // As the information request does: only bytes sent after the request are its answer.
  TxBuffer[0] = 0x00;
  TxBuffer[1] = 0x00;
  TxBuffer[2] = 0x03;
  try {
    PurgeInput();
    WritePort(3);
  } catch (const EPortError&) {
    // Said by the link's state; the window's own commands say it in their boxes.
    Reset();
    return;
  }
  ++requests_;
  sentOnce_ = true;
  awaiting_ = true;
  have_ = 0;
  sentMicros_ = PortClockMicros();
  openCount_ = LinkOpenCount();
  takenElsewhere_ = InputTakenElsewhere();
}

}  // namespace trevalo
