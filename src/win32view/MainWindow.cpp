#include "win32view/MainWindow.h"

#include <commctrl.h>
#include <dbt.h>
#include <shellapi.h>

#include <algorithm>
#include <utility>

#include "form/ErrorBox.h"
#include "form/ScopedRestore.h"
#include "win32view/ControlFactory.h"
#include "win32view/DevicePicker.h"
#include "win32view/Dpi.h"
#include "win32view/MessageBoxes.h"
#include "win32view/MessagePump.h"
#include "win32view/MonitorWindow.h"
#include "win32view/SaveDialog.h"
#include "win32view/StateLine.h"
#include "win32view/Text.h"
#include "win32view/WindowClass.h"
#include "win32view/WindowIds.h"

namespace trevalo::win32 {
namespace {

constexpr UINT kRunPosted = WM_APP + 1;
constexpr UINT_PTR kTimerIds[] = {1, 2, 3};  // by FormTimer
constexpr UINT kTimerPeriods[] = {kTimer1Millis, FormLogic::kRetryMs, FormLogic::kReadingsMs};
constexpr FormTimer kTimers[] = {FormTimer::kPolling, FormTimer::kReconnect, FormTimer::kReadings};
// An ordinary sizeable window, as the Qt one: its controls keep their places whatever its size.
constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT;

void RegisterClasses() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  const WNDCLASSEXW form = FaceClass(kMainClass, true);
  ::RegisterClassExW(&form);
  // Pages paint their own background (the tab's).
  WNDCLASSEXW page = FaceClass(kPageClass, false);
  page.hbrBackground = nullptr;
  ::RegisterClassExW(&page);
}

MainWindow* FormOf(HWND window) {
  return reinterpret_cast<MainWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

std::wstring WindowText(HWND window) {
  const int length = ::GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = ::GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return text;
}

}  // namespace

MainWindow::MainWindow() {
  RegisterClasses();
  dpi_ = SystemDpi();
  font_ = FormFont(dpi_);
  RECT frame{0, 0, Scaled(kClientWidth, dpi_), Scaled(kClientHeight, dpi_)};
  ::AdjustWindowRectEx(&frame, kFormStyle, FALSE, kFormExStyle);
  window_ =
      ::CreateWindowExW(kFormExStyle, kMainClass, Wide(kApplicationTitle).c_str(), kFormStyle,
                        CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                        frame.bottom - frame.top, nullptr, nullptr, ProgramInstance(), nullptr);
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ::SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FormProc));
  ::SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  toolTips_.Create(window_);
  CreateControls();
  SetMessageFilter([this](MSG& message) { return FilterMessage(message); });
  logic_ = std::make_unique<FormLogic>(*this);
}

MainWindow::~MainWindow() {
  SetMessageFilter({});
  // From here on the windows' messages go to the system's handling only.
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  for (Control page : {Control::TabSheet1, Control::TabSheet2, Control::TabSheet3}) {
    ::SetWindowLongPtrW(ControlWindow(page), GWLP_USERDATA, 0);
  }
  // Once the window has closed the process ends and the system takes its windows with it:
  // destroying the active window just after a box closed by the program has given it the
  // activation back hangs under Wine.
  if (finished_ && monitor_) monitor_->LeaveWindow();
  monitor_.reset();
  logic_.reset();
  if (!finished_) ::DestroyWindow(window_);
  if (!finished_ && font_ != nullptr) ::DeleteObject(font_);
}

RECT MainWindow::PlaceOf(Control control, int left, int top) const {
  const ControlSpec& spec = SpecOf(control);
  ControlRect place{left, top, spec.place.width, spec.place.height};
  // A group box's controls are its page's children, placed from the box's corner.
  if (spec.parent && SpecOf(*spec.parent).kind == ControlKind::kGroup) {
    place.left += SpecOf(*spec.parent).place.left;
    place.top += SpecOf(*spec.parent).place.top;
  }
  const ControlRect at = Scaled(place, dpi_);
  return {at.left, at.top, at.left + at.width, at.top + at.height};
}

// Every control of the table, in its order, under its ID.
void MainWindow::CreateControls() {
  HWND tabs = nullptr;
  RECT pageArea{};
  for (const ControlSpec& spec : ControlTable()) {
    if (spec.kind == ControlKind::kTimer) continue;
    const int id = ControlId(spec.id);
    HWND made = nullptr;
    if (spec.kind == ControlKind::kPage) {
      std::wstring caption = Wide(spec.text);
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = caption.data();
      const int index = static_cast<int>(::SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
      ::SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&item));
      if (index == 0) {
        ::GetClientRect(tabs, &pageArea);
        ::SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&pageArea));
        ::MapWindowPoints(tabs, window_, reinterpret_cast<POINT*>(&pageArea), 2);
        pageBackground_.Update(tabs,
                               {pageArea.right - pageArea.left, pageArea.bottom - pageArea.top});
      }
      // The pages are the form's children over the tab control's body, the first one shown.
      made = ::CreateWindowExW(
          WS_EX_CONTROLPARENT, kPageClass, caption.c_str(),
          WS_CHILD | WS_CLIPSIBLINGS | (index == 0 ? WS_VISIBLE : 0), pageArea.left, pageArea.top,
          pageArea.right - pageArea.left, pageArea.bottom - pageArea.top, window_,
          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ProgramInstance(), nullptr);
      ::SetWindowLongPtrW(made, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
      ::SetWindowLongPtrW(made, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PageProc));
      // A child window is made below its siblings; the page goes above the tab control.
      ::SetWindowPos(made, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      ::SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    } else {
      // A group box passes on no notifications: its controls are its page's children.
      HWND parent = window_;
      if (spec.parent) {
        parent = ControlWindow(*spec.parent);
        if (SpecOf(*spec.parent).kind == ControlKind::kGroup) parent = ::GetParent(parent);
      }
      const RECT at = PlaceOf(spec.id, spec.place.left, spec.place.top);
      made = MakeControl(spec, parent, at, id);
      if (spec.kind == ControlKind::kPages) tabs = made;
      ::SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
      if (spec.kind == ControlKind::kPickList) FitPickList(made, at.bottom - at.top);
      if (spec.kind == ControlKind::kEdit || spec.kind == ControlKind::kReadOnly) {
        NarrowFieldMargins(made, dpi_);
      }
      if (spec.kind == ControlKind::kStateLine) {
        const int margin = Scaled(4, dpi_);
        ::SendMessageW(made, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
                       MAKELPARAM(margin, margin));
      }
    }
    controls_[Index(spec.id)] = made;
    checked_[Index(spec.id)] = spec.checked;
    visible_[Index(spec.id)] = spec.kind != ControlKind::kMemo;
    enabled_[Index(spec.id)] = true;
    if (spec.kind == ControlKind::kLabel) FitLabel(spec.id);
  }
  ArrangeTabOrder();
}

void MainWindow::ArrangeTabOrder() {
  // Frames lie under the controls they surround.
  for (const ControlSpec& spec : ControlTable()) {
    if (spec.kind == ControlKind::kBevel) {
      ::SetWindowPos(ControlWindow(spec.id), HWND_BOTTOM, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  }
  // The keyboard's order on the scale page is the windows' order.
  HWND previous = HWND_TOP;
  for (Control control : ScalePageTabOrder()) {
    ::SetWindowPos(ControlWindow(control), previous, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    previous = ControlWindow(control);
  }
}

void MainWindow::FitLabel(Control control) {
  HWND label = ControlWindow(control);
  const SIZE size = TextSize(label, WindowText(label));
  ::SetWindowPos(label, nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::optional<Control> MainWindow::ControlOf(HWND window) const {
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    if (controls_[i] != nullptr && controls_[i] == window) return static_cast<Control>(i);
  }
  return std::nullopt;
}

void MainWindow::ShowPage(int index) {
  for (Control page : {Control::TabSheet1, Control::TabSheet2, Control::TabSheet3}) {
    const int position = static_cast<int>(page) - static_cast<int>(Control::TabSheet1);
    ::ShowWindow(ControlWindow(page), position == index ? SW_SHOW : SW_HIDE);
  }
  // A focus left on a hidden page goes to the tabs.
  HWND focus = ::GetFocus();
  if (focus != nullptr && !::IsWindowVisible(focus) && ::IsChild(window_, focus)) {
    ::SetFocus(ControlWindow(Control::PageControl1));
  }
}

// The window's messages.

LRESULT CALLBACK MainWindow::FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MainWindow* form = FormOf(window);
  if (form == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
  return form->OnMessage(window, message, wParam, lParam);
}

LRESULT CALLBACK MainWindow::PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MainWindow* form = FormOf(window);
  if (form == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
  LRESULT result = 0;
  if (form->OnChildMessage(window, message, wParam, lParam, result)) return result;
  if (message == WM_ERASEBKGND) {
    RECT area{};
    ::GetClientRect(window, &area);
    ::FillRect(reinterpret_cast<HDC>(wParam), &area, form->pageBackground_.Brush());
    return 1;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

bool MainWindow::OnChildMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                LRESULT& result) {
  switch (message) {
    case WM_COMMAND: {
      const auto control = ControlOf(reinterpret_cast<HWND>(lParam));
      if (control) OnCommand(*control, HIWORD(wParam));
      result = 0;
      return true;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->hwndFrom == ControlWindow(Control::PageControl1) &&
          header->code == TCN_SELCHANGE) {
        ShowPage(static_cast<int>(::SendMessageW(header->hwndFrom, TCM_GETCURSEL, 0, 0)));
      }
      result = 0;
      return true;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      HWND child = reinterpret_cast<HWND>(lParam);
      const auto control = ControlOf(child);
      if (!control) return false;
      const ControlKind kind = SpecOf(*control).kind;
      if (stale_[Index(*control)]) ::SetTextColor(dc, ::GetSysColor(COLOR_GRAYTEXT));
      const bool field = kind == ControlKind::kEdit || kind == ControlKind::kReadOnly ||
                         kind == ControlKind::kMemo;
      if (field) {
        // Fields keep the system's colours: white to type into, grey when read-only; the
        // memo, which the program writes its report into, white.
        const int colour =
            message == WM_CTLCOLOREDIT || kind == ControlKind::kMemo ? COLOR_WINDOW : COLOR_BTNFACE;
        ::SetBkColor(dc, ::GetSysColor(colour));
        result = reinterpret_cast<LRESULT>(::GetSysColorBrush(colour));
        return true;
      }
      if (window == window_) return false;
      // Labels, boxes and buttons on a page paint with the page's background.
      ::SetBkMode(dc, TRANSPARENT);
      result = reinterpret_cast<LRESULT>(pageBackground_.ForChild(dc, child, window));
      return true;
    }
    default:
      return false;
  }
}

void MainWindow::OnCommand(Control control, int code) {
  const std::size_t i = Index(control);
  switch (SpecOf(control).kind) {
    case ControlKind::kButton:
      if (code == BN_CLICKED) logic_->Clicked(control);
      break;
    case ControlKind::kCheckBox:
    case ControlKind::kRadio: {
      if (code != BN_CLICKED) break;
      // Told once per change of state, as a toggle: a click on a checked radio button is none.
      const bool now = ::SendMessageW(ControlWindow(control), BM_GETCHECK, 0, 0) == BST_CHECKED;
      if (now == checked_[i]) break;
      checked_[i] = now;
      if (SpecOf(control).kind == ControlKind::kRadio && now) {
        for (Control other : RadioGroupOf(control)) {
          if (other != control) checked_[Index(other)] = false;
        }
      }
      if (!programSetting_) logic_->Toggled(control);
      break;
    }
    case ControlKind::kPickList: {
      HWND list = ControlWindow(control);
      const int position = static_cast<int>(::SendMessageW(list, CB_GETCURSEL, 0, 0));
      if (code == CBN_SELENDOK) {
        // The user's pick in the open list (or by the keyboard): reported once, whichever of
        // the list's messages comes first.
        picked_[i] = true;
        pickedAt_[i] = position;
        logic_->Picked(control, position);
      } else if (code == CBN_SELCHANGE) {
        if (::SendMessageW(list, CB_GETDROPPEDSTATE, 0, 0)) break;
        if (picked_[i] && pickedAt_[i] == position) {
          picked_[i] = false;
          break;
        }
        picked_[i] = false;
        logic_->Picked(control, position);
      }
      break;
    }
    case ControlKind::kEdit:
      if (code == EN_CHANGE && !programSetting_) logic_->Edited(control);
      break;
    default:
      break;
  }
}

LRESULT MainWindow::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (OnChildMessage(window, message, wParam, lParam, result)) return result;
  switch (message) {
    case WM_CLOSE:
      // The close button, Alt+F4, or another program (which can close the window while a box
      // or dialog is open).
      logic_->Close(CloseCause::kWindow);
      return 0;
    case WM_QUERYENDSESSION:
      // Log-off or shutdown may go ahead once the settings are saved: after WM_ENDSESSION the
      // process is gone.
      return logic_->SessionMayEnd() ? TRUE : FALSE;
    case WM_ENDSESSION:
      if (wParam) logic_->Close(CloseCause::kSessionEnd);
      return 0;
    case WM_TIMER:
      for (std::size_t which = 0; which < std::size(kTimerIds); ++which) {
        if (wParam == kTimerIds[which]) logic_->TimerTick(kTimers[which]);
      }
      return 0;
    case kRunPosted: {
      if (posted_.empty()) return 0;
      std::function<void()> call = std::move(posted_.front());
      posted_.pop_front();
      call();
      return 0;
    }
    case WM_DEVICECHANGE:
      if (wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVNODES_CHANGED) logic_->DevicesChanged();
      return TRUE;
    case WM_ACTIVATE:
      // The focus returns where it was when the window is activated again.
      if (LOWORD(wParam) == WA_INACTIVE) {
        focusOnDeactivate_ = ::GetFocus();
      } else if (focusOnDeactivate_ != nullptr && ::IsChild(window_, focusOnDeactivate_)) {
        ::SetFocus(focusOnDeactivate_);
        return 0;
      }
      break;
    case WM_THEMECHANGED:
    case WM_SYSCOLORCHANGE: {
      RECT page{};
      ::GetClientRect(ControlWindow(Control::TabSheet1), &page);
      pageBackground_.Update(ControlWindow(Control::PageControl1), {page.right, page.bottom});
      ::InvalidateRect(window_, nullptr, TRUE);
      break;
    }
    default:
      break;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

bool MainWindow::FilterMessage(MSG& message) {
  NoteFocus();
  if (window_ == nullptr || message.hwnd == nullptr) return false;
  const HWND root = ::GetAncestor(message.hwnd, GA_ROOT);
  if (root != window_) {
    // The monitor and the device picker: Tab, Enter and Escape as in a dialog.
    wchar_t name[32] = {};
    ::GetClassNameW(root, name, 32);
    const bool tool = ::lstrcmpW(name, kMonitorClass) == 0 || ::lstrcmpW(name, kPickerClass) == 0;
    return tool && ::IsDialogMessageW(root, &message) != 0;
  }
  // Alt+Enter comes as a system key.
  if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) {
    if (message.wParam == VK_TAB && (::GetKeyState(VK_CONTROL) & 0x8000) != 0) {
      // Ctrl+Tab and Ctrl+Shift+Tab turn the pages.
      HWND tabs = ControlWindow(Control::PageControl1);
      const int count = static_cast<int>(::SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
      const int step = (::GetKeyState(VK_SHIFT) & 0x8000) != 0 ? count - 1 : 1;
      const int next = (static_cast<int>(::SendMessageW(tabs, TCM_GETCURSEL, 0, 0)) + step) % count;
      ::SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(next), 0);
      ShowPage(next);
      return true;
    }
    KeyPress press;
    press.repeat = (message.lParam & (1 << 30)) != 0;
    if (message.wParam == VK_RETURN) {
      // The keypad's Enter is the extended one.
      press.key = (message.lParam & (1 << 24)) != 0 ? Key::kKeypadEnter : Key::kEnter;
    } else if (message.wParam == VK_F12) {
      press.key = Key::kF12;
    } else if (message.wParam == VK_ESCAPE) {
      press.key = Key::kEscape;
    }
    if (press.key != Key::kOther && logic_->KeyPressed(ControlOf(message.hwnd), press)) return true;
  }
  // Tab and the arrows between the controls.
  return ::IsDialogMessageW(window_, &message) != 0;
}

void MainWindow::NoteFocus() {
  // Boxes, dialogs and other windows say nothing; a control of the form does.
  const HWND focus = ::GetFocus();
  if (focus == lastFocus_ || focus == nullptr || !::IsChild(window_, focus)) return;
  lastFocus_ = focus;
  if (logic_) logic_->FocusMoved(ControlOf(focus));
}

// FormView.

void MainWindow::SetText(Control control, const std::string& text) {
  const ScopedRestore<bool> quiet(programSetting_, true);
  HWND window = ControlWindow(control);
  const std::wstring wide = Wide(text);
  // The same text again (each tick sets the readings) repaints nothing.
  if (WindowText(window) == wide) return;
  const ControlKind kind = SpecOf(control).kind;
  const bool transparent = kind == ControlKind::kLabel || kind == ControlKind::kCentredLabel;
  // A label paints no background of its own: the page behind it is painted afresh.
  RECT before{};
  if (transparent) {
    ::GetWindowRect(window, &before);
    ::MapWindowPoints(nullptr, ::GetParent(window), reinterpret_cast<POINT*>(&before), 2);
  }
  ::SetWindowTextW(window, wide.c_str());
  if (kind == ControlKind::kLabel) FitLabel(control);
  if (transparent) {
    ::InvalidateRect(::GetParent(window), &before, TRUE);
    ::InvalidateRect(window, nullptr, TRUE);
  }
}

std::string MainWindow::Text(Control control) const {
  return Utf8(WindowText(ControlWindow(control)));
}

void MainWindow::SetEnabled(Control control, bool enabled) {
  enabled_[Index(control)] = enabled;
  ApplyEnabled(control);
  for (const ControlSpec& spec : ControlTable()) {
    if (GroupOf(spec.id) == control) ApplyEnabled(spec.id);
  }
}

void MainWindow::SetVisible(Control control, bool visible) {
  visible_[Index(control)] = visible;
  ApplyVisible(control);
  for (const ControlSpec& spec : ControlTable()) {
    if (GroupOf(spec.id) == control) ApplyVisible(spec.id);
  }
}

std::optional<Control> MainWindow::GroupOf(Control control) const {
  const auto parent = SpecOf(control).parent;
  if (parent && SpecOf(*parent).kind == ControlKind::kGroup) return parent;
  return std::nullopt;
}

void MainWindow::ApplyVisible(Control control) {
  const auto group = GroupOf(control);
  const bool shown = visible_[Index(control)] && (!group || visible_[Index(*group)]);
  ::ShowWindow(ControlWindow(control), shown ? SW_SHOWNA : SW_HIDE);
}

void MainWindow::ApplyEnabled(Control control) {
  const auto group = GroupOf(control);
  const bool enabled = enabled_[Index(control)] && (!group || enabled_[Index(*group)]);
  ::EnableWindow(ControlWindow(control), enabled ? TRUE : FALSE);
}

void MainWindow::MoveControl(Control control, int left, int top) {
  const RECT at = PlaceOf(control, left, top);
  HWND window = ControlWindow(control);
  ::SetWindowPos(window, nullptr, at.left, at.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  toolTips_.Moved(window);
}

void MainWindow::SetToolTip(Control control, const std::string& text) {
  toolTips_.Set(ControlWindow(control), Wide(text));
}

void MainWindow::SetStale(Control control, bool stale) {
  if (stale_[Index(control)] == stale) return;
  stale_[Index(control)] = stale;
  ::InvalidateRect(ControlWindow(control), nullptr, TRUE);
}

void MainWindow::SetChecked(Control control, bool checked) {
  const ScopedRestore<bool> quiet(programSetting_, true);
  ::SendMessageW(ControlWindow(control), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  checked_[Index(control)] = checked;
  if (!checked || SpecOf(control).kind != ControlKind::kRadio) return;
  for (Control other : RadioGroupOf(control)) {
    if (other == control) continue;
    ::SendMessageW(ControlWindow(other), BM_SETCHECK, BST_UNCHECKED, 0);
    checked_[Index(other)] = false;
  }
}

bool MainWindow::Checked(Control control) const {
  return ::SendMessageW(ControlWindow(control), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void MainWindow::SetSelected(Control control, int position) {
  picked_[Index(control)] = false;
  ::SendMessageW(ControlWindow(control), CB_SETCURSEL, static_cast<WPARAM>(position), 0);
}

int MainWindow::Selected(Control control) const {
  const LRESULT position = ::SendMessageW(ControlWindow(control), CB_GETCURSEL, 0, 0);
  return position == CB_ERR ? -1 : static_cast<int>(position);
}

void MainWindow::SetMemo(const std::string& text) {
  const ScopedRestore<bool> quiet(programSetting_, true);
  ::SetWindowTextW(ControlWindow(Control::Memo1), WithCrLf(Wide(text)).c_str());
}

void MainWindow::SetLinkState(const std::string& first, const std::string& rest,
                              const std::string& tip) {
  HWND line = ControlWindow(Control::lblLinkState);
  linkFirst_ = Wide(first);
  linkRest_ = Wide(rest);
  if (first.empty() && rest.empty()) {
    ::SetWindowTextW(line, L"");
    toolTips_.Set(line, Wide(tip));
    return;
  }
  // A long device name is cut in its middle to fit; the tip has it all.
  RECT area{};
  ::SendMessageW(line, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
  HDC dc = ::GetDC(line);
  HGDIOBJ old = ::SelectObject(dc, font_);
  const auto measure = [dc](const std::wstring& text) {
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return static_cast<int>(size.cx);
  };
  const std::wstring shortFirst = ElideMiddle(linkFirst_, area.right - area.left, measure);
  ::SelectObject(dc, old);
  ::ReleaseDC(line, dc);
  ::SetWindowTextW(line, WithCrLf(shortFirst + linkRest_).c_str());
  toolTips_.Set(line, Wide(tip));
}

void MainWindow::SetTitle(const std::string& title) {
  ::SetWindowTextW(window_, Wide(title).c_str());
}

void MainWindow::ShowWindow() {
  ::ShowWindow(window_, SW_SHOW);
  ::UpdateWindow(window_);
  ::SetForegroundWindow(window_);
  // The keyboard starts on the first control of the scale page.
  HWND first = ControlWindow(ScalePageTabOrder().front());
  ::SetFocus(::IsWindowEnabled(first) && ::IsWindowVisible(first)
                 ? first
                 : ControlWindow(Control::PageControl1));
}

WindowPlace MainWindow::Place() const {
  WindowPlace place;
  RECT frame{};
  ::GetWindowRect(window_, &frame);
  place.left = frame.left;
  place.top = frame.top;
  place.outerWidth = frame.right - frame.left;
  place.outerHeight = frame.bottom - frame.top;
  POINT client{0, 0};
  ::ClientToScreen(window_, &client);
  place.titleBarHeight = client.y - frame.top;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (::GetMonitorInfoW(::MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
    place.screenWidth = monitor.rcMonitor.right - monitor.rcMonitor.left;
    place.screenHeight = monitor.rcMonitor.bottom - monitor.rcMonitor.top;
  }
  return place;
}

void MainWindow::MoveWindow(int left, int top) {
  ::SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {
BOOL CALLBACK AddScreen(HMONITOR, HDC, LPRECT area, LPARAM data) {
  auto* screens = reinterpret_cast<std::vector<ScreenArea>*>(data);
  screens->push_back({area->left, area->top, area->right - area->left, area->bottom - area->top});
  return TRUE;
}
}  // namespace

std::vector<ScreenArea> MainWindow::Screens() const {
  std::vector<ScreenArea> screens;
  ::EnumDisplayMonitors(nullptr, nullptr, AddScreen, reinterpret_cast<LPARAM>(&screens));
  return screens;
}

void MainWindow::Finished() {
  if (finished_) return;
  finished_ = true;
  for (UINT_PTR id : kTimerIds) ::KillTimer(window_, id);
  // The windows go with the process (see the destructor): hiding the active window here, just
  // after a box has given it the activation back, can hang Wine's activation hand-over.
  ::PostQuitMessage(0);
}

void MainWindow::ShowMessageBox(const std::string& caption, const std::string& text,
                                const std::string& detail) {
  HWND owner = ::IsWindowVisible(window_) ? window_ : nullptr;
  ShowBox(owner, Wide(caption), Wide(text), Wide(detail));
}

void MainWindow::CloseMessageBox() {
  CloseInnermostBox();
}

void MainWindow::CloseBoxes() {
  CloseAllDialogs();
}

void MainWindow::HoldSessionEnd(const std::string& reason) {
  if (reason.empty()) {
    ::ShutdownBlockReasonDestroy(window_);
  } else {
    ::ShutdownBlockReasonCreate(window_, Wide(reason).c_str());
  }
}

std::string MainWindow::AskSaveFile(const std::string& folder, const std::string& name,
                                    const std::string& filter, const std::string& defaultExt) {
  SaveDialogRequest request;
  request.folder = folder;
  request.name = name;
  request.filter = filter;
  request.defaultExt = defaultExt;
  return AskSavePath(window_, request);
}

void MainWindow::OpenFile(const std::string& path) {
  // A relative path counts from the working folder, as the file was made.
  const std::wstring given = NativeFolder(path);
  std::wstring absolute(32768, L'\0');
  const DWORD n = ::GetFullPathNameW(given.c_str(), static_cast<DWORD>(absolute.size()),
                                     absolute.data(), nullptr);
  absolute.resize(n > 0 && n < absolute.size() ? n : 0);
  if (absolute.empty()) absolute = given;
  ::ShellExecuteW(window_, L"open", absolute.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

std::string MainWindow::PickDevice(int serialNum) {
  return RunDevicePicker(window_, font_, serialNum);
}

void MainWindow::ShowMonitor() {
  if (!monitor_) monitor_ = std::make_unique<MonitorWindow>(window_, font_, logic_->Trace());
  monitor_->Show();
}

void MainWindow::SetTimer(FormTimer timer, bool running) {
  const auto which = static_cast<std::size_t>(timer);
  // Setting a running timer again starts its period afresh.
  if (running) {
    ::SetTimer(window_, kTimerIds[which], kTimerPeriods[which], nullptr);
  } else {
    ::KillTimer(window_, kTimerIds[which]);
  }
  timers_[which] = running;
}

bool MainWindow::TimerRunning(FormTimer timer) const {
  return timers_[static_cast<std::size_t>(timer)];
}

void MainWindow::Delay(std::uint32_t ms) {
  PumpFor(ms);
}

void MainWindow::Post(std::function<void()> call) {
  posted_.push_back(std::move(call));
  ::PostMessageW(window_, kRunPosted, 0, 0);
}

void MainWindow::WatchDevices(int) {
  // The system sends WM_DEVICECHANGE to every top-level window; nothing to set up.
}

}  // namespace trevalo::win32
