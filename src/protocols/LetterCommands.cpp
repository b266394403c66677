#include "protocols/LetterCommands.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/Errors.h"
#include "core/ReadingTime.h"
#include "core/TickRules.h"
#include "protocols/DeliveryGap.h"
#include "results/ResultsLog.h"
#include "serial/LineErrorMessage.h"
#include "serial/Link.h"
#include "settings/DeviceSettings.h"

namespace trevalo {

char ReportText[kReportTextSize];
std::int32_t NoAnswerCount = 0;

namespace {

// Reports the polling tick has shown; a request whose wait saw one was answered.
std::uint32_t ReportsCaptured = 0;

constexpr std::uint8_t kStx = 0x02;
constexpr std::uint8_t kLf = 0x0A;
constexpr char kCr = 0x0D;

// Any rate OpenPort did not set to 1200, 2400 or 4800 runs at 9600.
std::uint32_t BaudInEffect() {
  return PortLineConfig.baudRate;
}

// Up to the first zero byte; a full buffer has no terminator and is taken whole.
std::string ReportTextString() {
  return std::string(ReportText, strnlen(ReportText, kReportTextSize));
}

void ClearReport(AppUi& ui) {
  ui.SetMemoText("");
  std::memset(ReportText, 0, sizeof ReportText);
}

// At most what both buffers hold; anything beyond stays queued for the next capture.
std::uint32_t ReadWaiting() {
  const std::uint32_t n = std::min<std::uint32_t>(BytesWaiting, kBufferSize);
  std::uint32_t got = 0;
  if (!ReadPort(RxBuffer, n, got)) throw *LastPortFailure();
  return std::min<std::uint32_t>(got, kReportTextSize);
}

void CopyUnchanged(std::uint32_t from, std::uint32_t got) {
  if (got > from) std::memcpy(ReportText, RxBuffer + from, got - from);
}

// Kingbird: a leading STX dropped, inner STX as a space, LF turning its predecessor into CR.
void CopyKingbird(std::uint32_t got) {
  std::uint32_t from = (got > 0 && RxBuffer[0] == kStx) ? 1 : 0;
  std::size_t stored = 0;
  for (std::uint32_t i = from; i < got; ++i) {
    const std::uint8_t b = RxBuffer[i];
    if (b == kStx) {
      ReportText[stored] = ' ';
    } else {
      if (b == kLf && stored > 0) ReportText[stored - 1] = kCr;
      ReportText[stored] = static_cast<char>(b);
    }
    ++stored;
  }
}

// After a fixed wait, a report may still be on its way: a UART's FIFO or a USB adapter hands
// it over in bursts with silences between them. The wait goes on while bytes keep coming,
// until the line has been quiet longer than such a silence, or the buffer is full, or for at
// most `most` ms more, so that a report is not cut into two. Returns the line errors its
// queries found (a query clears them).
std::uint32_t WaitWhileBytesKeepComing(AppUi& ui, std::uint32_t most) {
  QueryLineStatusRaisingLoss();
  std::uint32_t errors = LineErrors;
  if (BytesWaiting == 0) return errors;
  const std::uint64_t quietUs = LongestDeliveryGapMicros();
  const auto stepMs = static_cast<std::uint32_t>(std::max<std::uint64_t>(quietUs / 4000, 2));
  const std::uint64_t start = PortClockMicros();
  std::uint64_t lastGrowth = start;
  std::uint64_t waitedSinceGrowthUs = 0;  // by the delays, where the clock says less
  std::uint32_t waiting = BytesWaiting;
  for (std::uint32_t waited = 0; waiting < kBufferSize && waited < most; waited += stepMs) {
    const std::uint64_t quiet = std::max(PortClockMicros() - lastGrowth, waitedSinceGrowthUs);
    if (quiet > quietUs || PortClockMicros() - start >= std::uint64_t{most} * 1000) break;
    ui.Delay(stepMs);
    waitedSinceGrowthUs += std::uint64_t{stepMs} * 1000;
    QueryLineStatusRaisingLoss();
    errors |= LineErrors;
    if (BytesWaiting == 0) break;  // taken meanwhile (a purge, a tick's capture)
    if (BytesWaiting != waiting) {
      waiting = BytesWaiting;
      lastGrowth = PortClockMicros();
      waitedSinceGrowthUs = 0;
    }
  }
  return errors;
}

void ShowAndLogReport(AppUi& ui) {
  const std::string text = ReportTextString();
  ui.SetMemoText(text);
  StampReadingTime(ui);
  if (DeviceSettings.DataNeedSaveReq) AppendRaised(TextBlock(text));
}

}  // namespace

std::uint32_t SettleDelay(std::uint32_t baudRate) {
  switch (baudRate) {
    case 1200:
      return 500;
    case 2400:
      return 250;
    case 4800:
      return 125;
    default:
      return 63;
  }
}

std::uint32_t ReplyWait(std::uint32_t baudRate) {
  switch (baudRate) {
    case 1200:
      return 800;
    case 2400:
      return 550;
    case 4800:
      return 425;
    default:
      return 363;
  }
}

void SendLetterCommand(char letter) {
  TxBuffer[0] = static_cast<std::uint8_t>(letter);
  WritePort(1);
}

void RequestReportAndWait(AppUi& ui) {
  PurgeInput();
  SendLetterCommand('P');
  const std::uint32_t capturedBefore = ReportsCaptured;
  ui.Delay(ReplyWait(BaudInEffect()));
  std::uint32_t errorsMeanwhile = 0;
  if (DeviceSettings.SettingsMode == kModeRequest) {
    errorsMeanwhile = WaitWhileBytesKeepComing(ui, ReplyWait(BaudInEffect()));
  }

  QueryLineStatusRaisingLoss();
  LineErrors |= errorsMeanwhile;
  if (const char* message = LineErrorMessage(LineErrors)) throw EInOutError(message);

  if (DeviceSettings.SettingsMode == kModeRequest && BytesWaiting == 0 &&
      ReportsCaptured != capturedBefore) {
    // A tick inside the wait took the reply, showed and logged it: the scale did answer.
    NoAnswerCount = 0;
    return;
  }
  if (BytesWaiting == 0 || DeviceSettings.SettingsMode != kModeRequest) {
    if (CountReachesLimit(NoAnswerCount, NoAnswerLimit)) {
      throw EInOutError(
          "Нет ответа. Проверьте правильность подключения весов и настроек последовательного "
          "порта.");
    }
    return;
  }

  const std::uint32_t got = ReadWaiting();
  NoAnswerCount = 0;
  ClearReport(ui);
  CopyUnchanged(0, got);
  ShowAndLogReport(ui);
}

void RequestReportPolled() {
  PurgeInput();
  SendLetterCommand('P');
}

void CaptureReport(Model model, AppUi& ui) {
  ui.SetTimerEnabled(false);
  ui.Delay(SettleDelay(BaudInEffect()));
  WaitWhileBytesKeepComing(ui, 2 * SettleDelay(BaudInEffect()));
  ui.SetTimerEnabled(true);

  QueryLineStatusRaisingLoss();
  // Something inside the wait (an information request, a model change) may have taken the
  // bytes: with nothing read there is no report, and the one shown stays.
  if (BytesWaiting == 0) return;
  const std::uint32_t got = ReadWaiting();
  if (got == 0) return;
  ClearReport(ui);

  switch (model) {
    case Model::Kingbird:
      CopyKingbird(got);
      break;
    case Model::TigerE:
      if (RxBuffer[0] != kStx) return;
      CopyUnchanged(1, got);
      break;
    default:
      CopyUnchanged(0, got);
      break;
  }
  ++ReportsCaptured;
  ShowAndLogReport(ui);
}

}  // namespace trevalo
