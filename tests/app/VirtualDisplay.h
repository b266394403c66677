#pragma once
// A display nobody sees: an Xvfb server of its own for the real program, and what a window
// manager or a user would do on it (read window titles, press a window's close button).
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace trevalo::test {

class VirtualDisplay {
 public:
  // Starts Xvfb on a free display number; Ok() tells whether it came up.
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool Ok() const { return display_ != nullptr; }
  // ":N", for DISPLAY.
  const std::string& Name() const { return name_; }

  // The titles (UTF-8) of the top-level windows shown now, by window id.
  struct Window {
    unsigned long id = 0;
    std::string title;
  };
  std::vector<Window> ShownWindows();
  // Waits until a shown window's title is title; its id, or 0.
  unsigned long WaitForTitle(const std::string& title, std::chrono::milliseconds wait);
  // The window's close button: the WM_DELETE_WINDOW message a window manager sends.
  void PressCloseButton(unsigned long window);

 private:
  pid_t server_ = -1;
  std::string name_;
  Display* display_ = nullptr;
};

}  // namespace trevalo::test
