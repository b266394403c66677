#pragma once
// The port link: the one COM port of the model in force, the port operations every protocol
// uses, and the static buffers they work on.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/Ui.h"
#include "serial/PortError.h"
#include "serial/SerialPort.h"

namespace trevalo {

inline constexpr std::size_t kBufferSize = 1001;

extern std::uint8_t TxBuffer[kBufferSize];
extern std::uint8_t RxBuffer[kBufferSize];

// The open port. After a failed open it is the invalid handle; ClosePort does not clear it,
// and every operation on a closed or invalid port fails.
extern std::unique_ptr<SerialPort> PortHandle;

// The values OpenPort applied last.
extern LineConfig PortLineConfig;
extern PortTimeouts PortTimeoutRecord;

// What the last QueryLineStatus found: the error mask and cbInQue.
extern std::uint32_t LineErrors;
extern std::uint32_t BytesWaiting;

// "//./COM" + number.
std::string DevicePathFor(std::int32_t serialNum);

// Opens and configures the port for ModelIndex and DeviceSettings and switches Timer1.
// Raises EPortError("Ошибка инициализации порта COM<n>", step kOpen, the cause, the line lost)
// when the port cannot be opened; nothing else changes then.
void OpenPort(TimerSwitch& timer);
// The reconnect's quiet retry of the same open (mapping read again, line settings, time-outs,
// both queues purged, Timer1 as the model's open sets it); true when the port is open again.
// A pseudo-terminal, or a USB adapter of another serial number, that took the lost device's
// name is not opened: the link stays lost with the cause kStranger until the user names it.
bool ReopenPort(TimerSwitch& timer);
void ClosePort();

// Writes the first n bytes of TxBuffer; raises EPortError("Ошибка записи в порт COM<n>", step
// kWrite) when the write fails.
void WritePort(std::uint32_t n);
// Reads up to n bytes into dest; false when the read itself fails (a time-out is no failure),
// its error then kept in LastPortFailure.
bool ReadPort(std::uint8_t* dest, std::uint32_t n, std::uint32_t& got);
// One read of what has arrived (ReadArrived below).
struct ArrivedInput {
  std::uint32_t got = 0;
  // Stamped on the port's clock before the read began and after it returned. After a wait that
  // ended empty, startUs is the end of the wait: the input was looked at no earlier.
  std::uint64_t startUs = 0;
  std::uint64_t endUs = 0;
};
// Waits up to waitUs for input (none when some is there), then reads what has arrived, up to n,
// in one call; the line's error state is asked once with it and kept in LineErrors, as
// QueryLineStatus keeps it (BytesWaiting is left alone). False when the read fails, its error
// then kept in LastPortFailure.
bool ReadArrived(std::uint8_t* dest, std::uint32_t n, std::uint64_t waitUs, ArrivedInput& input);
// Counts every received byte read or discarded since the port was first opened.
std::uint64_t BytesReceivedCount();
// Counts the reads and purges that took received bytes other than by ReadArrived: a reader of
// what has arrived knows by it that bytes went past it.
std::uint64_t InputTakenElsewhere();
// Discards the received bytes waiting now. When none wait, the port is left alone, so that a
// purge on a quiet line does not hide how long the line has been quiet.
void PurgeInput();
// Fills LineErrors and BytesWaiting and clears the port's error state. When the query fails
// (the port is not open) both read as zero: a stale count would send reads to a dead port.
bool QueryLineStatus();
// The port's monotonic clock in microseconds (the platform's when no port was ever opened).
std::uint64_t PortClockMicros();
// The latest moment at which a byte the link has read or discarded may have arrived, or the
// moment the port was opened: bytes arriving afterwards follow a silence since then.
std::uint64_t LineQuietSinceMicros();
// Three character times at the speed and framing OpenPort applied, in microseconds: the
// silence that separates two messages on the line.
std::uint64_t LineSilenceMicros();

// The error of the link's last failing call: the open and the write raise it themselves;
// the callers of ReadPort and QueryLineStatus raise it, or show its message, when they treat the
// failure as an error. Empty until a call fails.
const std::optional<EPortError>& LastPortFailure();
// Its cause; kind kNone until a call fails. kHungUp says the device went away under the open
// port: the link is lost from then on (LinkState.h) and its handle closed.
const PortError& LastPortError();
// Forgets the last failure, so that LastPortFailure tells whether a call failed since.
void ForgetPortFailure();

// QueryLineStatus for the steps that read an answer: a query that finds the device gone (the
// link was not lost before it, and is now) raises its EPortError, as a failed read would; any
// other failure reads as nothing waiting, as QueryLineStatus says.
bool QueryLineStatusRaisingLoss();

// The three port messages, with SerialNum right after "COM".
std::string OpenErrorMessage();
std::string WriteErrorMessage();
std::string ReadErrorMessage();
// The message of a failed step: a failed line query is told as a failed read.
std::string PortStepMessage(PortStep step);

// Tests: close and forget the port, zero the buffers and the status.
void ResetLink();

}  // namespace trevalo
