#pragma once
// What a toolkit does for the window: the widgets of the control table and the few services
// that need the toolkit (boxes, dialogs, the event loop, timers). It decides nothing; the
// program's behaviour is in FormLogic, which calls these and is told of the user's actions.
//
// Setting a control from here never reports back to FormLogic: a view reports only what the
// user did (FormLogic runs the handlers of its own changes itself).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "form/Controls.h"
#include "settings/Settings.h"

namespace trevalo {

// The window's timers: Timer1 (100 ms, the polling tick), the reconnect's second, and the
// pace of Tiger 15's readings while a window wants them (FormLogic::kReadingsMs).
enum class FormTimer { kPolling, kReconnect, kReadings };

// Where the window is: the frame's position and outer size, the height of its title bar and
// the screen it is on. Before the window has a frame, the design's outer size and the classic
// frame's title bar.
struct WindowPlace {
  int left = 0;
  int top = 0;
  int outerWidth = kOuterWidth;
  int outerHeight = kOuterHeight;
  int titleBarHeight = 0;
  int screenWidth = 0;
  int screenHeight = 0;
};

class FormView {
 public:
  virtual ~FormView() = default;

  // Controls, by the table. Texts are UTF-8; a program's text is never cut by the typing
  // limit. Lists: the selected item's position, -1 for none.
  virtual void SetText(Control control, const std::string& text) = 0;
  virtual std::string Text(Control control) const = 0;
  virtual void SetEnabled(Control control, bool enabled) = 0;
  virtual void SetVisible(Control control, bool visible) = 0;
  virtual void MoveControl(Control control, int left, int top) = 0;
  // The hint shown when the pointer rests on the control, disabled or not; "" for none.
  virtual void SetToolTip(Control control, const std::string& text) = 0;
  // A field whose value is old: its text greyed (the field still takes typing), until cleared.
  virtual void SetStale(Control control, bool stale) = 0;
  // Check boxes and radio buttons; checking a radio button clears the others of its group.
  virtual void SetChecked(Control control, bool checked) = 0;
  virtual bool Checked(Control control) const = 0;
  virtual void SetSelected(Control control, int position) = 0;
  virtual int Selected(Control control) const = 0;
  // Memo1's whole text, lines ended by "\n".
  virtual void SetMemo(const std::string& text) = 0;
  // The state line: first (which the view may shorten to fit) followed by rest; tip, the whole
  // text, where it can be read in full (a tool tip).
  virtual void SetLinkState(const std::string& first, const std::string& rest,
                            const std::string& tip) = 0;

  // The window.
  virtual void SetTitle(const std::string& title) = 0;
  virtual void ShowWindow() = 0;
  virtual WindowPlace Place() const = 0;
  virtual void MoveWindow(int left, int top) = 0;
  virtual std::vector<ScreenArea> Screens() const = 0;
  // FormDestroy has run: the window is gone and the program's event loop ends.
  virtual void Finished() = 0;

  // Services.
  // A modal box: error icon, an OK button.
  virtual void ShowMessageBox(const std::string& caption, const std::string& text,
                              const std::string& detail) = 0;
  // Closes the innermost box ShowMessageBox has open, as its OK button would; none: nothing.
  virtual void CloseMessageBox() = 0;
  // Closes every box and dialog open now (boxes as their OK button would, dialogs as their
  // Cancel), so that the handlers waiting on them return.
  virtual void CloseBoxes() = 0;
  // Holds the end of the session, the system showing reason ("": lets it go). Windows only;
  // elsewhere nothing.
  virtual void HoldSessionEnd(const std::string& reason) = 0;
  // The save-file dialog: opened in folder (when not empty) offering name. The confirmed path,
  // or "" when cancelled.
  virtual std::string AskSaveFile(const std::string& folder, const std::string& name,
                                  const std::string& filter, const std::string& defaultExt) = 0;
  // Opens the file with the desktop's program for it; a relative path counts from the working
  // folder, as the file was made.
  virtual void OpenFile(const std::string& path) = 0;
  // The device list for port serialNum; the picked device's path, "" when none.
  virtual std::string PickDevice(int serialNum) = 0;
  virtual void ShowMonitor() = 0;

  // The event loop.
  // Starts the timer's period afresh (also when it runs), or stops it.
  virtual void SetTimer(FormTimer timer, bool running) = 0;
  virtual bool TimerRunning(FormTimer timer) const = 0;
  // Handles the window's events for at least ms milliseconds, without keeping the processor
  // busy. 0 returns at once.
  virtual void Delay(std::uint32_t ms) = 0;
  // Runs call from the event loop, after what runs now.
  virtual void Post(std::function<void()> call) = 0;
  // Reports FormLogic::DevicesChanged while the program runs: on Linux whenever handle (a
  // descriptor) can be read; on Windows on the system's device-arrival message (handle -1).
  virtual void WatchDevices(int handle) = 0;
};

}  // namespace trevalo
