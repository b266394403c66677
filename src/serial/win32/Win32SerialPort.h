#pragma once
// The Windows backend: the communications calls themselves on "//./COM<n>", synchronous
// (non-overlapped) input and output bounded by the port's time-out record.
#include <windows.h>

// <windows.h> defines the line-error bits as macros; the seam names them as constants.
#undef CE_RXOVER
#undef CE_OVERRUN
#undef CE_RXPARITY
#undef CE_FRAME
#undef CE_BREAK
#undef CE_IOE

#include <cstdint>
#include <string>

#include "serial/SerialPort.h"

namespace trevalo {

// The device control block for a line: DCBlength, BaudRate, ByteSize, Parity and StopBits from
// the line, fBinary alone among the flags (DTR and RTS held off, no flow control), and the
// XON/XOFF characters DC1/DC3. Those play no part with XON/XOFF off, but the driver refuses a
// block whose two characters are equal, which would leave the port at its old line settings.
DCB MakeDcb(const LineConfig& config);
COMMTIMEOUTS MakeCommTimeouts(const PortTimeouts& timeouts);

// The system's text for a Win32 error code, in UTF-8, without the trailing line end.
std::string SystemErrorText(DWORD code);

class Win32SerialPort : public SerialPort {
 public:
  Win32SerialPort() = default;
  ~Win32SerialPort() override;
  Win32SerialPort(const Win32SerialPort&) = delete;
  Win32SerialPort& operator=(const Win32SerialPort&) = delete;

  bool Open(const std::string& devicePath) override;
  bool IsOpen() const override { return handle_ != INVALID_HANDLE_VALUE; }
  void Close() override;
  bool SetCommState(const LineConfig& config) override;
  bool SetCommTimeouts(const PortTimeouts& timeouts) override;
  bool Purge(bool receive, bool transmit) override;
  bool SetupComm(std::uint32_t inQueue, std::uint32_t outQueue) override;
  bool ClearCommError(std::uint32_t& errors, std::uint32_t& inQueue) override;
  bool Read(std::uint8_t* dest, std::uint32_t n, std::uint32_t& got) override;
  bool Write(const std::uint8_t* src, std::uint32_t n, std::uint32_t& written) override;
  std::string TakeWaiting() override;

  HANDLE Handle() const { return handle_; }

 private:
  // Records GetLastError's cause for the failing call and returns false.
  bool FailLastError(PortCall call);

  HANDLE handle_ = INVALID_HANDLE_VALUE;
  std::string path_;
};

}  // namespace trevalo
