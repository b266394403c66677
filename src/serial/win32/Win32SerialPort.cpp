#include "serial/win32/Win32SerialPort.h"

#include <memory>
#include <string>

namespace trevalo {

std::unique_ptr<SerialPort> CreatePlatformSerialPort() {
  return std::make_unique<Win32SerialPort>();
}

DCB MakeDcb(const LineConfig& config) {
  DCB dcb{};
  dcb.DCBlength = sizeof(DCB);
  dcb.BaudRate = config.baudRate;
  dcb.fBinary = 1;
  dcb.fDtrControl = DTR_CONTROL_DISABLE;
  dcb.fRtsControl = RTS_CONTROL_DISABLE;
  dcb.ByteSize = config.byteSize;
  dcb.Parity = config.parity;
  dcb.StopBits = config.stopBits;
  dcb.XonChar = 0x11;
  dcb.XoffChar = 0x13;
  return dcb;
}

COMMTIMEOUTS MakeCommTimeouts(const PortTimeouts& timeouts) {
  COMMTIMEOUTS record{};
  record.ReadIntervalTimeout = timeouts.ReadIntervalTimeout;
  record.ReadTotalTimeoutMultiplier = timeouts.ReadTotalTimeoutMultiplier;
  record.ReadTotalTimeoutConstant = timeouts.ReadTotalTimeoutConstant;
  record.WriteTotalTimeoutMultiplier = timeouts.WriteTotalTimeoutMultiplier;
  record.WriteTotalTimeoutConstant = timeouts.WriteTotalTimeoutConstant;
  return record;
}

std::string SystemErrorText(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string utf8;
  if (length > 0 && text != nullptr) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                           nullptr, nullptr);
    utf8.resize(static_cast<std::size_t>(size));
    ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), utf8.data(), size, nullptr,
                          nullptr);
  }
  if (text != nullptr) ::LocalFree(text);
  while (!utf8.empty() && (utf8.back() == '\n' || utf8.back() == '\r' || utf8.back() == ' ')) {
    utf8.pop_back();
  }
  if (utf8.empty()) utf8 = "error " + std::to_string(code);
  return utf8;
}

bool Win32SerialPort::FailLastError(PortCall call) {
  const DWORD code = ::GetLastError();
  return Fail({KindOfWin32Error(code, call), SystemErrorText(code), path_, code});
}

Win32SerialPort::~Win32SerialPort() {
  Close();
}

bool Win32SerialPort::Open(const std::string& devicePath) {
  Close();
  // Read and write, no sharing, no security attributes, the device must exist, no flags (so
  // no overlapped input and output), no template.
  path_ = devicePath;
  handle_ = ::CreateFileA(devicePath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                          OPEN_EXISTING, 0, nullptr);
  if (handle_ == INVALID_HANDLE_VALUE) return FailLastError(PortCall::kOpen);
  ClearError();
  return true;
}

void Win32SerialPort::Close() {
  if (handle_ == INVALID_HANDLE_VALUE) return;
  ::CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
}

bool Win32SerialPort::SetCommState(const LineConfig& config) {
  DCB dcb = MakeDcb(config);
  return ::SetCommState(handle_, &dcb) != 0 || FailLastError(PortCall::kIo);
}

bool Win32SerialPort::SetCommTimeouts(const PortTimeouts& timeouts) {
  COMMTIMEOUTS record = MakeCommTimeouts(timeouts);
  return ::SetCommTimeouts(handle_, &record) != 0 || FailLastError(PortCall::kIo);
}

bool Win32SerialPort::Purge(bool receive, bool transmit) {
  DWORD flags = 0;
  if (receive) flags |= PURGE_RXCLEAR;
  if (transmit) flags |= PURGE_TXCLEAR;
  return ::PurgeComm(handle_, flags) != 0 || FailLastError(PortCall::kIo);
}

bool Win32SerialPort::SetupComm(std::uint32_t inQueue, std::uint32_t outQueue) {
  return ::SetupComm(handle_, inQueue, outQueue) != 0 || FailLastError(PortCall::kIo);
}

bool Win32SerialPort::ClearCommError(std::uint32_t& errors, std::uint32_t& inQueue) {
  DWORD mask = 0;
  COMSTAT status{};
  if (!::ClearCommError(handle_, &mask, &status)) return FailLastError(PortCall::kIo);
  errors = mask;
  inQueue = status.cbInQue;
  return true;
}

bool Win32SerialPort::Read(std::uint8_t* dest, std::uint32_t n, std::uint32_t& got) {
  DWORD count = 0;
  const bool ok = ::ReadFile(handle_, dest, n, &count, nullptr) != 0;
  got = count;
  return ok || FailLastError(PortCall::kIo);
}

std::string Win32SerialPort::TakeWaiting() {
  if (handle_ == INVALID_HANDLE_VALUE) return {};
  // A read that returns at once with what the driver holds, then the time-outs as they were;
  // ClearCommError is left alone, since it would clear the error flags the tick looks for.
  // Bytes that cannot be taken are dropped all the same: the caller is purging.
  COMMTIMEOUTS saved{};
  if (!::GetCommTimeouts(handle_, &saved)) {
    ::PurgeComm(handle_, PURGE_RXCLEAR);
    return {};
  }
  COMMTIMEOUTS immediate{};
  immediate.ReadIntervalTimeout = MAXDWORD;
  immediate.WriteTotalTimeoutMultiplier = saved.WriteTotalTimeoutMultiplier;
  immediate.WriteTotalTimeoutConstant = saved.WriteTotalTimeoutConstant;
  if (!::SetCommTimeouts(handle_, &immediate)) {
    ::PurgeComm(handle_, PURGE_RXCLEAR);
    return {};
  }
  std::string bytes;
  char chunk[512];
  DWORD count = 0;
  while (::ReadFile(handle_, chunk, sizeof chunk, &count, nullptr) && count > 0) {
    bytes.append(chunk, count);
  }
  ::SetCommTimeouts(handle_, &saved);
  return bytes;
}

bool Win32SerialPort::Write(const std::uint8_t* src, std::uint32_t n, std::uint32_t& written) {
  DWORD count = 0;
  const bool ok = ::WriteFile(handle_, src, n, &count, nullptr) != 0;
  written = count;
  return ok || FailLastError(PortCall::kIo);
}

}  // namespace trevalo
