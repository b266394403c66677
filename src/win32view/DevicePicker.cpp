#include "win32view/DevicePicker.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "core/AppPaths.h"
#include "form/DeviceWords.h"
#include "win32view/Dpi.h"
#include "win32view/MessagePump.h"
#include "win32view/Text.h"
#include "win32view/WindowClass.h"
#include "win32view/WindowIds.h"

namespace trevalo::win32 {
namespace {

constexpr UINT_PTR kRefreshTimer = 1;
// How often the list is looked at again while the picker is open.
constexpr UINT kRefreshMillis = 1000;

class Picker {
 public:
  Picker(HWND owner, HFONT font, int serialNum);
  ~Picker();
  Picker(const Picker&) = delete;
  Picker& operator=(const Picker&) = delete;
  // The chosen path, "" when cancelled.
  std::string Run();

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void Layout();
  void Refresh();
  // Ends the picker at once, from inside whatever loop handed the message over.
  void Finish(bool accepted);
  std::wstring ChosenPath() const;
  HWND Child(int id) const { return ::GetDlgItem(window_, id); }

  HWND owner_;
  HFONT font_;
  HWND window_ = nullptr;
  HWND list_ = nullptr;
  std::vector<SerialDevice> devices_;
  std::vector<std::wstring> portTexts_;
  bool done_ = false;
  bool refreshing_ = false;
  std::string chosen_;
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

std::wstring Trimmed(const std::wstring& text) {
  const auto first = text.find_first_not_of(L" \t");
  if (first == std::wstring::npos) return {};
  const auto last = text.find_last_not_of(L" \t");
  return text.substr(first, last - first + 1);
}

Picker::Picker(HWND owner, HFONT font, int) : owner_(owner), font_(font) {
  RegisterPickerClass();
  const int dpi = SystemDpi();
  RECT frame{};
  ::GetWindowRect(owner_, &frame);
  window_ = ::CreateWindowExW(
      WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kPickerClass, L"Выбрать устройство",
      WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN,
      frame.left + Scaled(24, dpi), frame.top + Scaled(48, dpi), Scaled(640, dpi), Scaled(300, dpi),
      owner_, nullptr, ProgramInstance(), nullptr);
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ::SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Proc));
  const auto make = [this](const wchar_t* windowClass, const wchar_t* text, DWORD style, int id,
                           DWORD extended = 0) {
    HWND child = ::CreateWindowExW(
        extended, windowClass, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, window_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ProgramInstance(), nullptr);
    ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    return child;
  };
  make(WC_STATICW, L"Порты, которые есть в системе. Выбранный станет портом программы.",
       SS_LEFT | SS_NOPREFIX, kPickerHint);
  list_ = make(WC_LISTVIEWW, L"",
               LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP | WS_GROUP, kPickerList,
               WS_EX_CLIENTEDGE);
  make(WC_STATICW, L"Путь:", SS_LEFT | SS_NOPREFIX, kPickerPathLabel);
  make(WC_EDITW, L"", ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, kPickerPath, WS_EX_CLIENTEDGE);
  make(WC_BUTTONW, L"Выбрать", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP | WS_DISABLED, kPickerOk);
  make(WC_BUTTONW, L"Отмена", BS_PUSHBUTTON | WS_TABSTOP, kPickerCancel);
  ::SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP);
  const wchar_t* captions[] = {L"Устройство", L"Описание", L"Порт"};
  const int widths[] = {Scaled(150, dpi), Scaled(330, dpi), Scaled(120, dpi)};
  for (int column = 0; column < 3; ++column) {
    LVCOLUMNW spec{};
    spec.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    spec.pszText = const_cast<wchar_t*>(captions[column]);
    spec.cx = widths[column];
    spec.iSubItem = column;
    ::SendMessageW(list_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column),
                   reinterpret_cast<LPARAM>(&spec));
  }
  Layout();
  Refresh();
  ::SetTimer(window_, kRefreshTimer, kRefreshMillis, nullptr);
}

Picker::~Picker() {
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
  if (!done_) Finish(false);
  return chosen_;
}

void Picker::Finish(bool accepted) {
  if (done_) return;
  done_ = true;
  chosen_ = accepted ? Utf8(ChosenPath()) : std::string();
  // The owner is enabled before the picker goes, so that the activation returns to it.
  ::EnableWindow(owner_, TRUE);
  ::KillTimer(window_, kRefreshTimer);
  ::ShowWindow(window_, SW_HIDE);
}

LRESULT CALLBACK Picker::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* picker = reinterpret_cast<Picker*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (picker == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
  return picker->OnMessage(message, wParam, lParam);
}

LRESULT Picker::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      Layout();
      return 0;
    case WM_TIMER:
      if (wParam == kRefreshTimer && !done_) Refresh();
      return 0;
    case WM_CLOSE:
      Finish(false);
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          if (!ChosenPath().empty()) Finish(true);
          return 0;
        case IDCANCEL:
          Finish(false);
          return 0;
        case kPickerPath:
          if (HIWORD(wParam) == EN_CHANGE) {
            ::EnableWindow(Child(kPickerOk), ChosenPath().empty() ? FALSE : TRUE);
          }
          return 0;
        default:
          return 0;
      }
    case WM_NOTIFY: {
      const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
      if (header.hwndFrom != list_) return 0;
      if (header.code == LVN_ITEMCHANGED) {
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        const bool nowSelected =
            (change.uNewState & LVIS_SELECTED) != 0 && (change.uOldState & LVIS_SELECTED) == 0;
        if (nowSelected && change.iItem >= 0 &&
            static_cast<std::size_t>(change.iItem) < devices_.size()) {
          ::SetWindowTextW(Child(kPickerPath),
                           Wide(devices_[static_cast<std::size_t>(change.iItem)].path).c_str());
        }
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
  ::MoveWindow(Child(kPickerHint), margin, margin, width, Scaled(16, dpi), TRUE);
  const int buttonsTop = area.bottom - margin - button;
  const int pathTop = buttonsTop - margin - line;
  const int listTop = margin + Scaled(16, dpi) + Scaled(4, dpi);
  ::MoveWindow(list_, margin, listTop, width, std::max(0, pathTop - margin - listTop), TRUE);
  const int labelWidth = Scaled(40, dpi);
  ::MoveWindow(Child(kPickerPathLabel), margin, pathTop + Scaled(3, dpi), labelWidth, line, TRUE);
  ::MoveWindow(Child(kPickerPath), margin + labelWidth, pathTop, std::max(0, width - labelWidth),
               line, TRUE);
  const int buttonWidth = Scaled(90, dpi);
  ::MoveWindow(Child(kPickerCancel), area.right - margin - buttonWidth, buttonsTop, buttonWidth,
               button, TRUE);
  ::MoveWindow(Child(kPickerOk), area.right - 2 * margin - 2 * buttonWidth, buttonsTop, buttonWidth,
               button, TRUE);
}

void Picker::Refresh() {
  // The system's device calls may handle messages while they wait; a timer tick then must not
  // start a second look inside the first.
  if (refreshing_) return;
  refreshing_ = true;
  std::vector<SerialDevice> devices = ListSerialDevices();
  refreshing_ = false;
  const std::string settings = SettingsFilePath();
  std::vector<std::wstring> ports;
  for (const SerialDevice& device : devices) {
    ports.push_back(PortsText(PortsLeadingTo(device.path, settings)));
  }
  // Rebuilt only when something changed, so that a selection or a scroll stays put.
  bool same = devices.size() == devices_.size() && ports == portTexts_;
  for (std::size_t i = 0; same && i < devices.size(); ++i) {
    same = devices[i].path == devices_[i].path && devices[i].facts == devices_[i].facts;
  }
  if (same) return;
  const std::wstring chosen = ChosenPath();
  devices_ = std::move(devices);
  portTexts_ = std::move(ports);
  ::SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0);
  for (std::size_t i = 0; i < devices_.size(); ++i) {
    std::wstring cells[] = {Wide(devices_[i].path), Wide(DeviceDescription(devices_[i].facts)),
                            portTexts_[i]};
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(i);
    item.pszText = cells[0].data();
    ::SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    for (int column = 1; column < 3; ++column) {
      LVITEMW cell{};
      cell.iSubItem = column;
      cell.pszText = cells[column].data();
      ::SendMessageW(list_, LVM_SETITEMTEXTW, i, reinterpret_cast<LPARAM>(&cell));
    }
    if (cells[0] == chosen) {
      LVITEMW state{};
      state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
      state.state = LVIS_SELECTED | LVIS_FOCUSED;
      ::SendMessageW(list_, LVM_SETITEMSTATE, i, reinterpret_cast<LPARAM>(&state));
    }
  }
}

std::wstring Picker::ChosenPath() const {
  HWND path = Child(kPickerPath);
  const int length = ::GetWindowTextLengthW(path);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(path, text.data(), length + 1)));
  return Trimmed(text);
}

}  // namespace

std::wstring PortsText(const std::vector<int>& ports) {
  std::wstring text;
  for (int n : ports) {
    if (!text.empty()) text += L", ";
    text += L"COM" + std::to_wstring(n);
  }
  return text;
}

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
