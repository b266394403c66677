#include "win32view/DevicePicker.h"

#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "form/PickerLogic.h"
#include "form/ScopedRestore.h"
#include "win32view/Dpi.h"
#include "win32view/MessagePump.h"
#include "win32view/Text.h"
#include "win32view/WindowClass.h"
#include "win32view/WindowIds.h"

namespace trevalo::win32 {
namespace {

constexpr UINT_PTR kRefreshTimer = 1;

// The child window IDs, by PickerControl.
constexpr int kIds[] = {kPickerHint, kPickerList, kPickerPathLabel,
                        kPickerPath, kPickerOk,   kPickerCancel};

class Picker : public PickerView {
 public:
  Picker(HWND owner, HFONT font, int serialNum);
  ~Picker() override;
  Picker(const Picker&) = delete;
  Picker& operator=(const Picker&) = delete;
  // The chosen path, "" when cancelled.
  std::string Run();

  // PickerView.
  void SetText(PickerControl control, const std::string& text) override;
  std::string Text(PickerControl control) const override;
  void SetEnabled(PickerControl control, bool enabled) override;
  void SetRows(const std::vector<PickerRow>& rows, int selected) override;
  void StartRefreshTimer(std::uint32_t ms) override;
  void Finish(bool picked) override;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void Layout();
  HWND Child(PickerControl control) const {
    return ::GetDlgItem(window_, kIds[static_cast<std::size_t>(control)]);
  }

  HWND owner_;
  HFONT font_;
  HWND window_ = nullptr;
  HWND list_ = nullptr;
  bool done_ = false;
  bool picked_ = false;
  bool programSetting_ = false;
  std::unique_ptr<PickerLogic> logic_;
};

// One picker at a time: the owner is disabled, but a click that was already queued is not.
bool pickerOpen = false;

void RegisterPickerClass() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  const WNDCLASSEXW picker = FaceClass(kPickerClass, false);
  ::RegisterClassExW(&picker);
}

Picker::Picker(HWND owner, HFONT font, int serialNum) : owner_(owner), font_(font) {
  RegisterPickerClass();
  const int dpi = SystemDpi();
  RECT frame{};
  ::GetWindowRect(owner_, &frame);
  window_ = ::CreateWindowExW(
      WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kPickerClass, Wide(PickerLogic::kTitle).c_str(),
      WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN,
      frame.left + Scaled(24, dpi), frame.top + Scaled(48, dpi), Scaled(PickerLogic::kWidth, dpi),
      Scaled(PickerLogic::kHeight, dpi), owner_, nullptr, ProgramInstance(), nullptr);
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ::SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Proc));
  const auto make = [this](const wchar_t* windowClass, PickerControl control, DWORD style,
                           DWORD extended = 0) {
    const int id = kIds[static_cast<std::size_t>(control)];
    HWND child = ::CreateWindowExW(
        extended, windowClass, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, window_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ProgramInstance(), nullptr);
    ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    return child;
  };
  make(WC_STATICW, PickerControl::kHint, SS_LEFT | SS_NOPREFIX);
  list_ = make(WC_LISTVIEWW, PickerControl::kList,
               LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP | WS_GROUP,
               WS_EX_CLIENTEDGE);
  make(WC_STATICW, PickerControl::kPathLabel, SS_LEFT | SS_NOPREFIX);
  make(WC_EDITW, PickerControl::kPath, ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, WS_EX_CLIENTEDGE);
  make(WC_BUTTONW, PickerControl::kOk, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP);
  make(WC_BUTTONW, PickerControl::kCancel, BS_PUSHBUTTON | WS_TABSTOP);
  ::SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP);
  for (int column = 0; column < PickerLogic::kColumnCount; ++column) {
    std::wstring caption = Wide(PickerLogic::ColumnCaption(column));
    LVCOLUMNW spec{};
    spec.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    spec.pszText = caption.data();
    spec.cx = Scaled(PickerLogic::ColumnWidth(column), dpi);
    spec.iSubItem = column;
    ::SendMessageW(list_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column),
                   reinterpret_cast<LPARAM>(&spec));
  }
  Layout();
  logic_ = std::make_unique<PickerLogic>(*this, serialNum);
}

Picker::~Picker() {
  logic_.reset();
  if (::IsWindow(window_)) {
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    ::DestroyWindow(window_);
  }
}

std::string Picker::Run() {
  // Modal: the owner takes no input while the picker is open.
  ::EnableWindow(owner_, FALSE);
  ::ShowWindow(window_, SW_SHOW);
  ::SetFocus(list_);
  // The flag is looked at after each message: the reader's and the monitor's messages may
  // come faster than they are handled, and the queue is then never empty.
  const auto finished = [this] { return done_; };
  while (!done_ && DispatchWaiting(finished)) {
    if (done_) break;
    ::MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
  // The program is quitting: the picker goes as cancelled.
  if (!done_) logic_->Cancel();
  return picked_ ? logic_->ChosenPath() : std::string();
}

void Picker::Finish(bool picked) {
  if (done_) return;
  done_ = true;
  picked_ = picked;
  // The owner is enabled before the picker goes, so that the activation returns to it.
  ::EnableWindow(owner_, TRUE);
  ::KillTimer(window_, kRefreshTimer);
  ::ShowWindow(window_, SW_HIDE);
}

LRESULT CALLBACK Picker::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* picker = reinterpret_cast<Picker*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (picker == nullptr || !picker->logic_)
    return ::DefWindowProcW(window, message, wParam, lParam);
  return picker->OnMessage(message, wParam, lParam);
}

LRESULT Picker::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      Layout();
      return 0;
    case WM_TIMER:
      if (wParam == kRefreshTimer) logic_->RefreshDue();
      return 0;
    case WM_CLOSE:
      logic_->Cancel();
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          logic_->Accept();
          return 0;
        case IDCANCEL:
          logic_->Cancel();
          return 0;
        case kPickerPath:
          if (HIWORD(wParam) == EN_CHANGE && !programSetting_) logic_->PathEdited();
          return 0;
        default:
          return 0;
      }
    case WM_NOTIFY: {
      const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
      if (header.hwndFrom != list_) return 0;
      if (header.code == LVN_ITEMCHANGED && !programSetting_) {
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        const bool nowSelected =
            (change.uNewState & LVIS_SELECTED) != 0 && (change.uOldState & LVIS_SELECTED) == 0;
        if (nowSelected) logic_->RowPicked(change.iItem);
      } else if (header.code == NM_DBLCLK) {
        const auto& activate = reinterpret_cast<const NMITEMACTIVATE&>(header);
        if (activate.iItem >= 0) ::PostMessageW(window_, WM_COMMAND, IDOK, 0);
      }
      return 0;
    }
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      limits->ptMinTrackSize = {Scaled(360, SystemDpi()), Scaled(200, SystemDpi())};
      return 0;
    }
    default:
      return ::DefWindowProcW(window_, message, wParam, lParam);
  }
}

void Picker::Layout() {
  RECT area{};
  ::GetClientRect(window_, &area);
  const int dpi = SystemDpi();
  const int margin = Scaled(8, dpi);
  const int line = Scaled(21, dpi);
  const int button = Scaled(25, dpi);
  const int width = area.right - 2 * margin;
  ::MoveWindow(Child(PickerControl::kHint), margin, margin, width, Scaled(16, dpi), TRUE);
  const int buttonsTop = area.bottom - margin - button;
  const int pathTop = buttonsTop - margin - line;
  const int listTop = margin + Scaled(16, dpi) + Scaled(4, dpi);
  ::MoveWindow(list_, margin, listTop, width, std::max(0, pathTop - margin - listTop), TRUE);
  const int labelWidth = Scaled(40, dpi);
  ::MoveWindow(Child(PickerControl::kPathLabel), margin, pathTop + Scaled(3, dpi), labelWidth, line,
               TRUE);
  ::MoveWindow(Child(PickerControl::kPath), margin + labelWidth, pathTop,
               std::max(0, width - labelWidth), line, TRUE);
  const int buttonWidth = Scaled(90, dpi);
  ::MoveWindow(Child(PickerControl::kCancel), area.right - margin - buttonWidth, buttonsTop,
               buttonWidth, button, TRUE);
  ::MoveWindow(Child(PickerControl::kOk), area.right - 2 * margin - 2 * buttonWidth, buttonsTop,
               buttonWidth, button, TRUE);
}

void Picker::SetText(PickerControl control, const std::string& text) {
  const ScopedRestore<bool> quiet(programSetting_, true);
  ::SetWindowTextW(Child(control), Wide(text).c_str());
}

std::string Picker::Text(PickerControl control) const {
  HWND window = Child(control);
  const int length = ::GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(std::max(::GetWindowTextW(window, text.data(), length + 1), 0)));
  return Utf8(text);
}

void Picker::SetEnabled(PickerControl control, bool enabled) {
  ::EnableWindow(Child(control), enabled ? TRUE : FALSE);
}

void Picker::SetRows(const std::vector<PickerRow>& rows, int selected) {
  const ScopedRestore<bool> quiet(programSetting_, true);
  ::SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::wstring cells[] = {Wide(rows[i].path), Wide(rows[i].description), Wide(rows[i].ports)};
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(i);
    item.pszText = cells[0].data();
    ::SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    for (int column = 1; column < PickerLogic::kColumnCount; ++column) {
      LVITEMW cell{};
      cell.iSubItem = column;
      cell.pszText = cells[column].data();
      ::SendMessageW(list_, LVM_SETITEMTEXTW, i, reinterpret_cast<LPARAM>(&cell));
    }
    if (static_cast<int>(i) == selected) {
      LVITEMW state{};
      state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
      state.state = LVIS_SELECTED | LVIS_FOCUSED;
      ::SendMessageW(list_, LVM_SETITEMSTATE, i, reinterpret_cast<LPARAM>(&state));
    }
  }
}

void Picker::StartRefreshTimer(std::uint32_t ms) {
  ::SetTimer(window_, kRefreshTimer, ms, nullptr);
}

}  // namespace

std::string RunDevicePicker(HWND owner, HFONT font, int serialNum) {
  if (pickerOpen) return {};
  struct Open {
    Open() { pickerOpen = true; }
    ~Open() { pickerOpen = false; }
    Open(const Open&) = delete;
    Open& operator=(const Open&) = delete;
  } open;
  Picker picker(owner, font, serialNum);
  return picker.Run();
}

}  // namespace trevalo::win32
