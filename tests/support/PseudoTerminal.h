#pragma once
// A real pseudo-terminal in raw mode standing in for a scale: the port under test opens the
// device path, the test keeps the other end and plays the scale's side on it.
#include <chrono>
#include <string>

namespace trevalo::test {

class PseudoTerminal {
 public:
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // The device path the port opens ("/dev/pts/N").
  const std::string& Path() const { return path_; }
  // The test's own descriptor on the device side, kept open so the device stays configured.
  int Device() const { return device_; }

  // Sends bytes to the port, as the scale would.
  void Send(const std::string& bytes);
  // What the port wrote: waits until count bytes are in or the wait runs out.
  std::string Receive(std::size_t count,
                      std::chrono::milliseconds wait = std::chrono::milliseconds(2000));
  // The scale goes away: closes the test's end.
  void HangUp();

 private:
  int master_ = -1;
  int device_ = -1;
  std::string path_;
};

}  // namespace trevalo::test
