#pragma once
// Form1 as a Win32 window: the controls of the control table as the system's common controls,
// and the services FormLogic asks of a toolkit. What the program does is FormLogic's; this is
// only its view.
#include "win32view/SystemHeaders.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "form/FormLogic.h"
#include "form/FormView.h"
#include "win32view/PageBackground.h"
#include "win32view/ToolTips.h"

namespace trevalo::win32 {

class MonitorWindow;

class MainWindow : public FormView {
 public:
  MainWindow();
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  FormLogic& Logic() { return *logic_; }
  HWND Handle() const { return window_; }
  // The window of a control of the table (Timer1 has none).
  HWND ControlWindow(Control control) const { return controls_[Index(control)]; }

  // FormView.
  void SetText(Control control, const std::string& text) override;
  std::string Text(Control control) const override;
  void SetEnabled(Control control, bool enabled) override;
  void SetVisible(Control control, bool visible) override;
  void MoveControl(Control control, int left, int top) override;
  void SetToolTip(Control control, const std::string& text) override;
  void SetStale(Control control, bool stale) override;
  void SetChecked(Control control, bool checked) override;
  bool Checked(Control control) const override;
  void SetSelected(Control control, int position) override;
  int Selected(Control control) const override;
  void SetMemo(const std::string& text) override;
  void SetLinkState(const std::string& first, const std::string& rest,
                    const std::string& tip) override;
  void SetTitle(const std::string& title) override;
  void ShowWindow() override;
  WindowPlace Place() const override;
  void MoveWindow(int left, int top) override;
  std::vector<ScreenArea> Screens() const override;
  void Finished() override;
  void ShowMessageBox(const std::string& caption, const std::string& text,
                      const std::string& detail) override;
  void CloseMessageBox() override;
  void CloseBoxes() override;
  void HoldSessionEnd(const std::string& reason) override;
  std::string AskSaveFile(const std::string& folder, const std::string& name,
                          const std::string& filter, const std::string& defaultExt) override;
  void OpenFile(const std::string& path) override;
  std::string PickDevice(int serialNum) override;
  void ShowMonitor() override;
  void SetTimer(FormTimer timer, bool running) override;
  bool TimerRunning(FormTimer timer) const override;
  void Delay(std::uint32_t ms) override;
  void Post(std::function<void()> call) override;
  void WatchDevices(int handle) override;

 private:
  static std::size_t Index(Control control) { return static_cast<std::size_t>(control); }
  static LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // WM_COMMAND, WM_NOTIFY and the colours of a page's or the form's children.
  bool OnChildMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  void OnCommand(Control control, int code);
  bool FilterMessage(MSG& message);
  void CreateControls();
  void ArrangeTabOrder();
  void ShowPage(int index);
  std::optional<Control> ControlOf(HWND window) const;
  // The place of a control in its window's client area, scaled.
  RECT PlaceOf(Control control, int left, int top) const;
  void FitLabel(Control control);
  void NoteFocus();
  // A group box's controls are shown and enabled while they are and the box is, as in a
  // container: the group's and their own settings both kept.
  void ApplyVisible(Control control);
  void ApplyEnabled(Control control);
  std::optional<Control> GroupOf(Control control) const;

  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  int dpi_ = 96;
  std::array<HWND, kControlCount> controls_{};
  std::array<bool, kControlCount> stale_{};
  std::array<bool, kControlCount> checked_{};
  std::array<bool, kControlCount> visible_{};
  std::array<bool, kControlCount> enabled_{};
  // A list whose drop-down pick was reported, and the item picked.
  std::array<int, kControlCount> pickedAt_{};
  std::array<bool, kControlCount> picked_{};
  std::array<bool, 3> timers_{};
  PageBackground pageBackground_;
  ToolTips toolTips_;
  std::wstring linkFirst_;
  std::wstring linkRest_;
  std::deque<std::function<void()>> posted_;
  HWND lastFocus_ = nullptr;
  HWND focusOnDeactivate_ = nullptr;
  bool programSetting_ = false;
  bool finished_ = false;
  std::unique_ptr<FormLogic> logic_;
  std::unique_ptr<MonitorWindow> monitor_;
};

}  // namespace trevalo::win32
