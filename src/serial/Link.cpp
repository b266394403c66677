/*
 * Keeps the one serial port and the state the protocols share as globals: buffers, applied line
 * values, line status, and counters of received bytes and quiet time. OpenPort makes the port
 * through the factory, notes the link opened, lets the model's rules rewrite the settings, then
 * configures the port; ReopenPort guards that open against another device under the same name.
 * Every I/O call reports to the line tap while a sink is attached and keeps a failure as the last
 * EPortError. A hang-up closes the port and marks the link lost.
 */
#include "serial/Link.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include "core/Errors.h"
#include "serial/DeviceIdentity.h"
#include "serial/LineTables.h"
#include "serial/LineTap.h"
#include "serial/LinkState.h"
#include "settings/DeviceSettings.h"

namespace trevalo {

std::uint8_t TxBuffer[kBufferSize];
std::uint8_t RxBuffer[kBufferSize];
std::unique_ptr<SerialPort> PortHandle;
LineConfig PortLineConfig;
PortTimeouts PortTimeoutRecord;
std::uint32_t LineErrors = 0;
std::uint32_t BytesWaiting = 0;

namespace {
SerialPortFactory& Factory() {
  static SerialPortFactory factory;
  return factory;
}

// Passed as both the input and the output queue size to SetupComm.
constexpr std::uint32_t kQueueSize = 320;

// QuietSinceUs is on the port's clock; TakenElsewhere grows with each ReadPort that got bytes and
// each purge; BytesReceived adds the bytes of ReadPort, ReadArrived and discards.
std::uint64_t QuietSinceUs = 0;
std::uint64_t TakenElsewhere = 0;
std::uint64_t BytesReceived = 0;

// Takes the waiting bytes and shows them to the tap; true when there were any.
bool TakeDiscardedInput() {
  // PortHandle must not be null here; a closed port gives false and leaves the counters alone.
  if (!PortHandle->IsOpen()) return false;
  const std::string bytes = PortHandle->TakeWaiting();
  BytesReceived += bytes.size();
  if (LineTapActive()) {
    TapBytes(LineDirection::kDiscarded, DeviceSettings.SerialNum,
             reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  return !bytes.empty();
}

std::optional<EPortError>& LastFailure() {
  static std::optional<EPortError> failure;
  return failure;
}

// The cause of the failing call on the port, or of there being no port.
PortError CauseOnPort() {
  return PortHandle ? PortHandle->LastError()
                    : PortError{PortErrorKind::kOther, "the port is not open", "", 0};
}

// Keeps the failure of a step whose cause is known, the line's state as it is now.
const EPortError& KeepFailure(PortStep step, const PortError& cause) {
  // Replaces any earlier failure; LinkLost is read at this moment, so a loss noted just before is
  // recorded as lost.
  LastFailure().emplace(PortStepMessage(step), step, cause, LinkLost());
  return *LastFailure();
}

// The device the port was last open on.
struct OpenedDevice {
  std::int32_t serialNum = 0;
  DeviceIdentity identity;
};
OpenedDevice& LastOpened() {
  static OpenedDevice opened;
  return opened;
}

// A failed write, read or line query; if the device went away, the link is lost and the dead
// handle closed, so that nothing uses it until the reconnect opens the port anew. A call on a
// port closed that way fails for the same cause.
const EPortError& KeepFailureOfIo(PortStep step) {
  // A port already closed by a hang-up repeats the cause of that loss instead of the closed
  // handle's own error.
  const PortError& lost = CurrentLinkStatus().cause;
  if (LinkLost() && lost.kind != PortErrorKind::kNone && !(PortHandle && PortHandle->IsOpen())) {
    return KeepFailure(step, lost);
  }
  const PortError cause = CauseOnPort();
  // ClosePort comes before NoteLinkLost, so the closed event reaches the tap and KeepFailure then
  // sees the link lost.
  if (cause.kind == PortErrorKind::kHungUp && PortHandle && PortHandle->IsOpen()) {
    ClosePort();
    NoteLinkLost(DeviceSettings.SerialNum, CurrentLinkStatus().device, cause);
  }
  return KeepFailure(step, cause);
}
}  // namespace

const PortError& LastPortError() {
  static const PortError none;
  return LastFailure() ? LastFailure()->Cause() : none;
}

const std::optional<EPortError>& LastPortFailure() {
  return LastFailure();
}

void ForgetPortFailure() {
  LastFailure().reset();
}

SerialPortFactory SetSerialPortFactory(SerialPortFactory factory) {
  return std::exchange(Factory(), std::move(factory));
}

std::unique_ptr<SerialPort> CreateSerialPort() {
  return Factory() ? Factory()() : CreatePlatformSerialPort();
}

std::string DevicePathFor(std::int32_t serialNum) {
  // For example 3 gives "//./COM3".
  return "//./COM" + std::to_string(serialNum);
}

std::string OpenErrorMessage() {
  return "Ошибка инициализации порта COM" + std::to_string(DeviceSettings.SerialNum);
}
std::string WriteErrorMessage() {
  return "Ошибка записи в порт COM" + std::to_string(DeviceSettings.SerialNum);
}
std::string ReadErrorMessage() {
  return "Ошибка чтения из порта COM" + std::to_string(DeviceSettings.SerialNum);
}

std::string PortStepMessage(PortStep step) {
  switch (step) {
    case PortStep::kOpen:
      return OpenErrorMessage();
    case PortStep::kWrite:
      return WriteErrorMessage();
    case PortStep::kRead:
    case PortStep::kLineQuery:
      break;
  }
  return ReadErrorMessage();
}

void OpenPort(TimerSwitch& timer) {
  const std::int32_t serialNum = DeviceSettings.SerialNum;
  auto port = CreateSerialPort();
  const bool opened = port->Open(DevicePathFor(serialNum));
  // The port object is kept even when the open failed, so later calls find it and fail.
  PortHandle = std::move(port);
  if (!opened) {
    TapEvent(serialNum, kEventOpenFailed);
    const PortError cause = CauseOnPort();
    NoteLinkLost(serialNum,
                 cause.devicePath.empty() ? DeviceBehindPort(serialNum) : cause.devicePath, cause);
    throw KeepFailure(PortStep::kOpen, cause);
  }
  const std::string device = DeviceBehindPort(serialNum);
  // Recorded for ReopenPort, which compares the device under this number against it.
  LastOpened() = {serialNum, IdentityOf(device)};
  NoteLinkOpened(serialNum, device);

  // Must run before LineConfigOf: a model fixed at 4800 8E1 gets those values whatever baud rate
  // the settings held, and the tap event and time-outs below use them.
  ApplyLineRule(ModelIndex, DeviceSettings);
  PortLineConfig = LineConfigOf(DeviceSettings);
  TapPortOpened(DeviceSettings.SerialNum, PortLineConfig);
  PortTimeoutRecord = TimeoutsFor(ModelIndex, PortLineConfig.baudRate);
  if (const std::optional<bool> timerOn = TimerStateFor(ModelIndex)) {
    timer.SetTimerEnabled(*timerOn);
  }

  // The results of these calls are not examined, as on Windows.
  PortHandle->SetCommState(PortLineConfig);
  PortHandle->SetCommTimeouts(PortTimeoutRecord);
  // Bytes queued before the port was configured are counted and shown as discarded, then both
  // queues are purged.
  TakeDiscardedInput();
  PortHandle->Purge(true, true);
  PortHandle->SetupComm(kQueueSize, kQueueSize);
  // Nothing is known of the line before the port was open.
  QuietSinceUs = PortHandle->ClockMicros();
}

bool ReopenPort(TimerSwitch& timer) {
  // Only the device the port had: a stranger under its name waits for the user to name it.
  const std::int32_t serialNum = DeviceSettings.SerialNum;
  // The check applies only to the number last opened; a port the user newly chose, or a first
  // open, goes straight to OpenPort.
  if (LastOpened().serialNum == serialNum) {
    const std::string device = DeviceBehindPort(serialNum);
    if (!SameDevice(LastOpened().identity, IdentityOf(device))) {
      NoteLinkLost(serialNum, device, {PortErrorKind::kStranger, "", device, 0});
      return false;
    }
  }
  try {
    OpenPort(timer);
    return true;
  } catch (const EInOutError&) {
    // OpenPort has already noted the loss and kept the failure before throwing.
    return false;
  }
}

void ClosePort() {
  if (!PortHandle) return;
  // Only an open port taps the event, so closing a closed handle again adds no row; the handle
  // itself stays.
  if (LineTapActive() && PortHandle->IsOpen()) TapEvent(DeviceSettings.SerialNum, kEventClosed);
  PortHandle->Close();
}

void WritePort(std::uint32_t n) {
  std::uint32_t written = 0;
  // For example n = 1500 is cut to 1001.
  if (n > kBufferSize) n = kBufferSize;
  const bool ok = PortHandle && PortHandle->Write(TxBuffer, n, written);
  if (LineTapActive()) {
    // The bytes actually written are shown even when the write failed part way.
    TapBytes(LineDirection::kSent, DeviceSettings.SerialNum, TxBuffer, written);
    if (!ok && PortHandle && PortHandle->IsOpen()) {
      TapEvent(DeviceSettings.SerialNum, kEventWriteFailed);
    }
  }
  if (!ok) throw KeepFailureOfIo(PortStep::kWrite);
}

bool ReadPort(std::uint8_t* dest, std::uint32_t n, std::uint32_t& got) {
  got = 0;
  if (n > kBufferSize) n = kBufferSize;
  const bool ok = PortHandle && PortHandle->Read(dest, n, got);
  BytesReceived += got;
  if (got > 0) {
    // got stays 0 without a port, so PortHandle is set whenever this runs.
    QuietSinceUs = PortHandle->ClockMicros();
    ++TakenElsewhere;
  }
  if (LineTapActive()) {
    TapBytes(LineDirection::kReceived, DeviceSettings.SerialNum, dest, got);
    if (!ok && PortHandle && PortHandle->IsOpen()) TapLineLost(DeviceSettings.SerialNum);
  }
  // Kept but not raised: the caller decides by the result.
  if (!ok) KeepFailureOfIo(PortStep::kRead);
  return ok;
}

void PurgeInput() {
  if (!PortHandle) return;
  if (PortHandle->IsOpen() && !TakeDiscardedInput()) return;
  // The purge also drops whatever came after the bytes were taken; they all came before now.
  PortHandle->Purge(true, false);
  QuietSinceUs = PortHandle->ClockMicros();
  ++TakenElsewhere;
}

bool ReadArrived(std::uint8_t* dest, std::uint32_t n, std::uint64_t waitUs, ArrivedInput& input) {
  input = {};
  if (n > kBufferSize) n = kBufferSize;
  // Rounded up to whole milliseconds: 1500 µs waits 2 ms, 0 waits none.
  const std::uint32_t waitMs = static_cast<std::uint32_t>(
      std::min<std::uint64_t>((waitUs + 999) / 1000, std::numeric_limits<std::uint32_t>::max()));
  input.startUs = PortClockMicros();
  std::uint32_t errors = 0;
  const bool ok = PortHandle && PortHandle->ReadArrived(dest, n, input.got, waitMs, errors);
  input.endUs = PortClockMicros();
  // For example a start at 100000 µs with a 2 ms wait that got nothing reads as starting at
  // 102000.
  if (input.got == 0) input.startUs += std::uint64_t{waitMs} * 1000;
  BytesReceived += input.got;
  if (input.got > 0) QuietSinceUs = input.endUs;
  // The error mask counts only when the call succeeded. TakenElsewhere is not touched: these bytes
  // came through ReadArrived itself.
  LineErrors = ok ? errors : 0;
  if (LineTapActive()) {
    TapBytes(LineDirection::kReceived, DeviceSettings.SerialNum, dest, input.got);
    if (errors != 0) TapEvent(DeviceSettings.SerialNum, LineErrorEventText(errors));
    if (!ok && PortHandle && PortHandle->IsOpen()) TapLineLost(DeviceSettings.SerialNum);
  }
  if (!ok) KeepFailureOfIo(PortStep::kRead);
  return ok;
}

std::uint64_t BytesReceivedCount() {
  return BytesReceived;
}

std::uint64_t InputTakenElsewhere() {
  return TakenElsewhere;
}

bool QueryLineStatus() {
  std::uint32_t errors = 0;
  std::uint32_t waiting = 0;
  if (!PortHandle || !PortHandle->ClearCommError(errors, waiting)) {
    if (LineTapActive() && PortHandle && PortHandle->IsOpen()) {
      TapLineLost(DeviceSettings.SerialNum);
    }
    LineErrors = 0;
    BytesWaiting = 0;
    // May close the port and note the link lost when the device hung up.
    KeepFailureOfIo(PortStep::kLineQuery);
    return false;
  }
  LineErrors = errors;
  BytesWaiting = waiting;
  if (errors != 0 && LineTapActive()) {
    TapEvent(DeviceSettings.SerialNum, LineErrorEventText(errors));
  }
  return true;
}

bool QueryLineStatusRaisingLoss() {
  const bool lostBefore = LinkLost();
  if (QueryLineStatus()) return true;
  // Raises only when this query turned the link lost; the failure is there because KeepFailureOfIo
  // ran.
  if (!lostBefore && LinkLost()) throw *LastPortFailure();
  return false;
}

std::uint64_t PortClockMicros() {
  return PortHandle ? PortHandle->ClockMicros() : SteadyClockMicros();
}

std::uint64_t LineQuietSinceMicros() {
  return QuietSinceUs;
}

std::uint64_t LineSilenceMicros() {
  const LineConfig& c = PortLineConfig;
  // A baud rate of 0, before any open, reads as 9600.
  const std::uint64_t baud = c.baudRate == 0 ? 9600 : c.baudRate;
  // Start bit, data bits, parity bit, stop bits.
  const std::uint64_t bits = 1 + c.byteSize + (c.parity != 0 ? 1 : 0) + (c.stopBits == 2 ? 2 : 1);
  // Rounded up. For 9600 8E1: bits = 1 + 8 + 1 + 1 = 11, and 33,000,000 / 9600 = 3437.5 gives 3438
  // µs.
  return (3 * bits * 1000000 + baud - 1) / baud;
}

void ResetLink() {
  // Closes directly, so no closed event goes to the tap; ResetLinkState also drops the status
  // observer.
  if (PortHandle) PortHandle->Close();
  PortHandle.reset();
  std::memset(TxBuffer, 0, sizeof TxBuffer);
  std::memset(RxBuffer, 0, sizeof RxBuffer);
  PortLineConfig = {};
  PortTimeoutRecord = {};
  LineErrors = 0;
  BytesWaiting = 0;
  LastFailure().reset();
  LastOpened() = {};
  ResetLinkState();
  QuietSinceUs = 0;
  TakenElsewhere = 0;
  BytesReceived = 0;
}

}  // namespace trevalo
