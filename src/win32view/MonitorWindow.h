#pragma once
// "Монитор обмена" as a Win32 window beside the main one: every byte each way with its time and
// meaning, in a virtual list view that asks for the cells it shows. While it is shown it
// listens to the link's tap; hidden, it costs nothing. Its lower row switches the trace file.
#include "win32view/SystemHeaders.h"

#include <string>
#include <vector>

#include "form/MonitorBuffer.h"
#include "serial/LineTap.h"

namespace trevalo {
class TraceControl;
}

namespace trevalo::win32 {

class MonitorWindow : private LineSink {
 public:
  // form: the main window it opens beside; trace: the program's trace file.
  MonitorWindow(HWND form, HFONT font, TraceControl& trace,
                std::size_t capacity = MonitorBuffer::kCapacity);
  ~MonitorWindow() override;
  MonitorWindow(const MonitorWindow&) = delete;
  MonitorWindow& operator=(const MonitorWindow&) = delete;

  // Opens the monitor (placed beside the form the first time) and brings it to the front.
  void Show();
  // Hides it (its close button does so too).
  void Close();
  // The program ends: the window is left to the system, which takes it with the process.
  void LeaveWindow();
  HWND Handle() const { return window_; }
  // Moves the events that came in since the last update into the list now.
  void FlushPending();
  const MonitorBuffer& Rows() const { return rows_; }
  // The selected rows as text, one line each, in order.
  std::string SelectedText() const;

  // How often at most the list takes new rows in while they come.
  static constexpr int kRefreshMillis = 500;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnLineEvent(const LineEvent& event) override;
  LRESULT OnNotify(const NMHDR& header);
  void Layout();
  void PlaceBesideForm();
  bool Paused() const;
  void SetPaused(bool paused);
  void ShowDropped();
  void CopySelection();
  void SaveAs();
  void ShowTraceState();
  void ApplyTraceChoice();
  void ChooseTraceFile();
  void TakeTypedTraceFile();
  HWND Child(int id) const { return ::GetDlgItem(window_, id); }

  HWND form_;
  HFONT font_;
  HFONT hexFont_ = nullptr;
  TraceControl& trace_;
  HWND window_ = nullptr;
  HWND list_ = nullptr;
  MonitorBuffer rows_;
  std::vector<LineEvent> pending_;
  bool flushTimerRunning_ = false;
  DWORD lastFlush_ = 0;
  bool flushedOnce_ = false;
  bool placed_ = false;
  bool attached_ = false;
  std::wstring cell_;  // the text the list asked for last, kept while it copies it
};

}  // namespace trevalo::win32
