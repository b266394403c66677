#pragma once
// The scale's end of the line: a pseudo-terminal made here, or a serial device given to it.
#include <memory>
#include <string>

#include "ScaleState.h"

namespace scalesim {

class Transport {
 public:
  ~Transport();
  Transport(const Transport&) = delete;
  Transport& operator=(const Transport&) = delete;

  // A new raw pseudo-terminal. The program opens Path(); this side reads and writes the
  // master. Null with error set when it cannot be made.
  static std::unique_ptr<Transport> OpenPseudoTerminal(std::string& error);
  // A serial device in raw mode with the given line settings.
  static std::unique_ptr<Transport> OpenDevice(const std::string& path, const LineSettings& line,
                                               std::string& error);

  const std::string& Path() const { return path_; }
  int Fd() const { return fd_; }

  // What has arrived, without waiting; empty when nothing has.
  std::string ReadAvailable();
  // Sends what the line takes now; the rest is lost.
  void Write(const std::string& bytes);
  // Housekeeping between polls (see the pseudo-terminal notes in Transport.cpp).
  void Maintain();

 private:
  Transport() = default;

  int fd_ = -1;
  // Pseudo-terminal only: a descriptor of the slave side held open by the simulator itself.
  int heldSlave_ = -1;
  std::string path_;
};

}  // namespace scalesim
