#include "VirtualDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

namespace trevalo::test {
namespace {

// Windows come and go while a test looks at them (a box closes between the listing and the
// query); Xlib's default handler would end the whole test process for that.
int IgnoreXError(Display*, XErrorEvent*) {
  return 0;
}

std::string Utf8Property(Display* display, ::Window window, const char* name, const char* type) {
  const Atom property = XInternAtom(display, name, False);
  const Atom wanted = XInternAtom(display, type, False);
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string text;
  if (XGetWindowProperty(display, window, property, 0, 1024, False, wanted, &actual, &format,
                         &count, &after, &data) == Success &&
      data != nullptr) {
    if (actual == wanted && format == 8) text.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return text;
}

}  // namespace

VirtualDisplay::VirtualDisplay() {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return;
  server_ = ::fork();
  if (server_ == 0) {
    ::close(pipeFds[0]);
    // The server goes with the test process, also when that one crashes or is killed.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    const std::string fd = std::to_string(pipeFds[1]);
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
             "tcp", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  if (server_ < 0) {
    ::close(pipeFds[0]);
    return;
  }
  // The server writes its display number once it takes connections.
  std::string number;
  char c = 0;
  while (::read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(pipeFds[0]);
  if (number.empty()) return;
  name_ = ":" + number;
  display_ = XOpenDisplay(name_.c_str());
  XSetErrorHandler(IgnoreXError);
}

VirtualDisplay::~VirtualDisplay() {
  if (display_ != nullptr) XCloseDisplay(display_);
  if (server_ > 0) {
    ::kill(server_, SIGTERM);
    ::waitpid(server_, nullptr, 0);
  }
}

std::vector<VirtualDisplay::Window> VirtualDisplay::ShownWindows() {
  std::vector<Window> shown;
  if (display_ == nullptr) return shown;
  ::Window root = 0, parent = 0;
  ::Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
    return shown;
  }
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, children[i], &attributes)) continue;
    if (attributes.map_state != IsViewable) continue;
    std::string title = Utf8Property(display_, children[i], "_NET_WM_NAME", "UTF8_STRING");
    if (title.empty()) title = Utf8Property(display_, children[i], "WM_NAME", "STRING");
    shown.push_back({children[i], title});
  }
  if (children != nullptr) XFree(children);
  return shown;
}

unsigned long VirtualDisplay::WaitForTitle(const std::string& title,
                                           std::chrono::milliseconds wait) {
  const auto end = std::chrono::steady_clock::now() + wait;
  do {
    for (const Window& window : ShownWindows()) {
      if (window.title == title) return window.id;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < end);
  return 0;
}

void VirtualDisplay::PressCloseButton(unsigned long window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, window, False, NoEventMask, &event);
  XFlush(display_);
}

}  // namespace trevalo::test
