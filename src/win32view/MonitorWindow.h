#pragma once
// "Монитор обмена" as a Win32 window beside the main one: the window of MonitorLogic
// (src/form), its rows in a virtual list view that asks for the cells it shows, and the
// controls of MonitorView. It draws and reports; the monitor's behaviour is MonitorLogic's.
#include "win32view/SystemHeaders.h"

#include <memory>
#include <string>
#include <vector>

#include "form/MonitorLogic.h"
#include "form/MonitorView.h"

namespace trevalo {
class TraceControl;
}

namespace trevalo::win32 {

class MonitorWindow : public MonitorView {
 public:
  // form: the main window it opens beside; trace: the program's trace file.
  MonitorWindow(HWND form, HFONT font, TraceControl& trace,
                std::size_t capacity = MonitorBuffer::kCapacity);
  ~MonitorWindow() override;
  MonitorWindow(const MonitorWindow&) = delete;
  MonitorWindow& operator=(const MonitorWindow&) = delete;

  // Opens the monitor (placed beside the form the first time) and brings it to the front.
  void Show();
  // The program ends: the window is left to the system, which takes it with the process.
  void LeaveWindow();
  HWND Handle() const { return window_; }
  MonitorLogic& Logic() { return *logic_; }

  // MonitorView.
  void SetText(MonitorControl control, const std::string& text) override;
  std::string Text(MonitorControl control) const override;
  void SetChecked(MonitorControl control, bool checked) override;
  bool Checked(MonitorControl control) const override;
  bool HasFocus(MonitorControl control) const override;
  void RowsChanged(std::size_t dropped, std::size_t added) override;
  void RowsCleared() override;
  bool LastRowInView() const override;
  void ShowLastRow() override;
  std::vector<std::size_t> SelectedRows() const override;
  void SetClipboard(const std::string& text) override;
  std::string AskSavePath(const SaveDialogRequest& request) override;
  void StartRefreshTimer(std::uint32_t ms) override;
  void Hide() override;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnNotify(const NMHDR& header);
  void OnCommand(int id, int code);
  void Layout();
  void PlaceBesideForm();
  HWND Child(MonitorControl control) const;

  HWND form_;
  HFONT font_;
  HFONT hexFont_ = nullptr;
  HWND window_ = nullptr;
  HWND list_ = nullptr;
  // The rows the list has been told of.
  std::size_t listed_ = 0;
  bool placed_ = false;
  bool programSetting_ = false;
  std::wstring cell_;  // the text the list asked for last, kept while it copies it
  std::unique_ptr<MonitorLogic> logic_;
};

}  // namespace trevalo::win32
