#pragma once
// The platform's serial port on one device chosen on the command line, whatever COM number the
// link asks for, keeping a copy of every byte read so a reading can show the bytes it came from.
#include <memory>
#include <optional>
#include <string>

#include "serial/SerialPort.h"

namespace trevalo::cli {

class DevicePort : public SerialPort {
 public:
  // received collects the bytes of every successful read; the owner empties it.
  DevicePort(std::string device, std::string& received);

  // Each call is the inner port's, and so is the cause of a failure, so that the link raises
  // it as it would for its own port.
  bool Open(const std::string& devicePath) override;
  bool IsOpen() const override { return port_->IsOpen(); }
  void Close() override { port_->Close(); }
  bool SetCommState(const LineConfig& config) override {
    return Forward(port_->SetCommState(config));
  }
  bool SetCommTimeouts(const PortTimeouts& timeouts) override {
    return Forward(port_->SetCommTimeouts(timeouts));
  }
  bool Purge(bool receive, bool transmit) override {
    return Forward(port_->Purge(receive, transmit));
  }
  bool SetupComm(std::uint32_t inQueue, std::uint32_t outQueue) override {
    return Forward(port_->SetupComm(inQueue, outQueue));
  }
  // The line errors a look at the input queue (Waiting) took are told here, where the link
  // asks for them.
  bool ClearCommError(std::uint32_t& errors, std::uint32_t& inQueue) override;
  // How many bytes wait to be read; nothing when the port cannot tell.
  std::optional<std::uint32_t> Waiting();
  bool Read(std::uint8_t* dest, std::uint32_t n, std::uint32_t& got) override;
  bool ReadArrived(std::uint8_t* dest, std::uint32_t n, std::uint32_t& got, std::uint32_t waitMs,
                   std::uint32_t& errors) override;
  bool Write(const std::uint8_t* src, std::uint32_t n, std::uint32_t& written) override {
    return Forward(port_->Write(src, n, written));
  }
  std::string TakeWaiting() override { return port_->TakeWaiting(); }
  std::uint64_t ClockMicros() const override { return port_->ClockMicros(); }

 private:
  bool Forward(bool ok) { return ok || Fail(port_->LastError()); }

  std::string device_;
  std::string& received_;
  std::unique_ptr<SerialPort> port_;
  std::uint32_t pendingErrors_ = 0;
};

}  // namespace trevalo::cli
