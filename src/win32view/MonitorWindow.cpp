#include "win32view/MonitorWindow.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "form/ScopedRestore.h"
#include "form/WindowPlacement.h"
#include "win32view/Dpi.h"
#include "win32view/SaveDialog.h"
#include "win32view/Text.h"
#include "win32view/WindowClass.h"
#include "win32view/WindowIds.h"

namespace trevalo::win32 {
namespace {

constexpr UINT_PTR kRefreshTimer = 1;

// The child window IDs, by MonitorControl.
constexpr int kIds[kMonitorControlCount] = {
    kMonitorPause, kMonitorClear,      kMonitorCopy,      kMonitorSave,       kMonitorDropped,
    kMonitorList,  kMonitorTraceCheck, kMonitorTracePath, kMonitorTraceChoose};

void RegisterMonitorClass() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  const WNDCLASSEXW monitor = FaceClass(kMonitorClass, true);
  ::RegisterClassExW(&monitor);
}

int TextWidth(HWND window, HFONT font, const std::wstring& text) {
  HDC dc = ::GetDC(window);
  HGDIOBJ old = ::SelectObject(dc, font);
  SIZE size{};
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(window, dc);
  return size.cx;
}

std::wstring WindowText(HWND window) {
  const int length = ::GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = ::GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return text;
}

ScreenRect Rect(const RECT& rect) {
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

std::wstring Caption(MonitorControl control) {
  return Wide(MonitorLogic::Caption(control));
}

}  // namespace

MonitorWindow::MonitorWindow(HWND form, HFONT font, TraceControl& trace, std::size_t capacity)
    : form_(form), font_(font) {
  RegisterMonitorClass();
  const int dpi = SystemDpi();
  window_ =
      ::CreateWindowExW(WS_EX_CONTROLPARENT, kMonitorClass, Wide(MonitorLogic::kTitle).c_str(),
                        WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                        Scaled(MonitorLogic::kWidth, dpi), Scaled(MonitorLogic::kHeight, dpi),
                        nullptr, nullptr, ProgramInstance(), nullptr);
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ::SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Proc));

  const auto make = [this](const wchar_t* windowClass, MonitorControl control, DWORD style,
                           DWORD extended = 0) {
    const int id = kIds[static_cast<std::size_t>(control)];
    HWND child = ::CreateWindowExW(
        extended, windowClass, Caption(control).c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 10,
        10, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ProgramInstance(), nullptr);
    ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    return child;
  };
  // The pressed button looks much like the released one: MonitorLogic sets its caption.
  make(WC_BUTTONW, MonitorControl::kPause, BS_AUTOCHECKBOX | BS_PUSHLIKE | WS_TABSTOP);
  make(WC_BUTTONW, MonitorControl::kClear, BS_PUSHBUTTON | WS_TABSTOP);
  make(WC_BUTTONW, MonitorControl::kCopy, BS_PUSHBUTTON | WS_TABSTOP);
  make(WC_BUTTONW, MonitorControl::kSave, BS_PUSHBUTTON | WS_TABSTOP);
  make(WC_STATICW, MonitorControl::kDropped, SS_RIGHT | SS_NOPREFIX);
  list_ = make(WC_LISTVIEWW, MonitorControl::kList,
               LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | WS_TABSTOP | WS_GROUP,
               WS_EX_CLIENTEDGE);
  make(WC_BUTTONW, MonitorControl::kTraceCheck, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP);
  make(WC_EDITW, MonitorControl::kTracePath, ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE);
  make(WC_BUTTONW, MonitorControl::kTraceChoose, BS_PUSHBUTTON | WS_TABSTOP);

  ::SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP);
  LOGFONTW fixed{};
  ::GetObjectW(font_, sizeof fixed, &fixed);
  fixed.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  ::lstrcpynW(fixed.lfFaceName, L"Consolas", LF_FACESIZE);
  fixed.lfWidth = 0;
  hexFont_ = ::CreateFontIndirectW(&fixed);
  // Fixed column widths: the list never measures the rows' contents.
  const int digit = TextWidth(list_, font_, L"0");
  const int hexDigit = TextWidth(list_, hexFont_, L"0");
  for (int column = 0; column < MonitorBuffer::kColumnCount; ++column) {
    std::wstring caption = Wide(MonitorColumnCaption(column));
    LVCOLUMNW spec{};
    spec.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    spec.pszText = caption.data();
    spec.cx = MonitorLogic::ColumnWidth(column, column == MonitorBuffer::kHex ? hexDigit : digit);
    spec.iSubItem = column;
    ::SendMessageW(list_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column),
                   reinterpret_cast<LPARAM>(&spec));
  }
  logic_ = std::make_unique<MonitorLogic>(*this, trace, capacity);
  Layout();
}

MonitorWindow::~MonitorWindow() {
  logic_.reset();
  if (window_ != nullptr) {
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    ::DestroyWindow(window_);
  }
  if (hexFont_ != nullptr) ::DeleteObject(hexFont_);
}

HWND MonitorWindow::Child(MonitorControl control) const {
  return ::GetDlgItem(window_, kIds[static_cast<std::size_t>(control)]);
}

LRESULT CALLBACK MonitorWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* monitor = reinterpret_cast<MonitorWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (monitor == nullptr || !monitor->logic_) {
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
  return monitor->OnMessage(message, wParam, lParam);
}

LRESULT MonitorWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      Layout();
      return 0;
    case WM_CLOSE:
      // The close button hides the window, as in Qt.
      Hide();
      return 0;
    case WM_SHOWWINDOW:
      if (wParam) {
        logic_->Shown();
      } else {
        logic_->Hidden();
      }
      break;
    case WM_TIMER:
      if (wParam == kRefreshTimer) {
        ::KillTimer(window_, kRefreshTimer);
        logic_->RefreshDue();
      }
      return 0;
    case WM_NOTIFY:
      return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_CTLCOLORSTATIC:
      if (reinterpret_cast<HWND>(lParam) == Child(MonitorControl::kDropped)) {
        ::SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
      }
      break;
    default:
      break;
  }
  return ::DefWindowProcW(window_, message, wParam, lParam);
}

void MonitorWindow::OnCommand(int id, int code) {
  switch (id) {
    case kMonitorPause:
      if (code == BN_CLICKED) logic_->Toggled(MonitorControl::kPause);
      break;
    case kMonitorTraceCheck:
      if (code == BN_CLICKED) logic_->Toggled(MonitorControl::kTraceCheck);
      break;
    case kMonitorClear:
      logic_->Clicked(MonitorControl::kClear);
      break;
    case kMonitorCopy:
      logic_->Clicked(MonitorControl::kCopy);
      break;
    case kMonitorSave:
      logic_->Clicked(MonitorControl::kSave);
      break;
    case kMonitorTraceChoose:
      logic_->Clicked(MonitorControl::kTraceChoose);
      break;
    case kMonitorTracePath:
      if (code == EN_KILLFOCUS && !programSetting_) logic_->PathEntered();
      break;
    case IDOK:
      // Enter, as the dialog manager hands it over.
      logic_->KeyPressed({Key::kEnter});
      break;
    case IDCANCEL:
      logic_->KeyPressed({Key::kEscape});
      break;
    default:
      break;
  }
}

LRESULT MonitorWindow::OnNotify(const NMHDR& header) {
  if (header.hwndFrom != list_) return 0;
  switch (header.code) {
    case LVN_GETDISPINFOW: {
      auto& info = const_cast<NMLVDISPINFOW&>(reinterpret_cast<const NMLVDISPINFOW&>(header));
      if ((info.item.mask & LVIF_TEXT) == 0 || info.item.iItem < 0) return 0;
      cell_ = Wide(logic_->CellText(static_cast<std::size_t>(info.item.iItem), info.item.iSubItem));
      if (info.item.cchTextMax > 0) {
        ::lstrcpynW(info.item.pszText, cell_.c_str(), info.item.cchTextMax);
      }
      return 0;
    }
    case NM_CUSTOMDRAW: {
      auto& draw = const_cast<NMLVCUSTOMDRAW&>(reinterpret_cast<const NMLVCUSTOMDRAW&>(header));
      switch (draw.nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
          return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT:
          return CDRF_NOTIFYSUBITEMDRAW;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
          const std::size_t row = draw.nmcd.dwItemSpec;
          const RowColour colour = logic_->Colour(row);
          draw.clrText = colour.standard ? ::GetSysColor(COLOR_WINDOWTEXT)
                                         : RGB(colour.red, colour.green, colour.blue);
          // Every other row shaded, as the eye follows a long row across.
          draw.clrTextBk = row % 2 == 1 ? RGB(0xf3, 0xf3, 0xf3) : ::GetSysColor(COLOR_WINDOW);
          ::SelectObject(draw.nmcd.hdc, draw.iSubItem == MonitorBuffer::kHex ? hexFont_ : font_);
          return CDRF_NEWFONT;
        }
        default:
          return CDRF_DODEFAULT;
      }
    }
    case LVN_KEYDOWN: {
      const auto& key = reinterpret_cast<const NMLVKEYDOWN&>(header);
      if ((::GetKeyState(VK_CONTROL) & 0x8000) != 0) {
        if (key.wVKey == 'C' || key.wVKey == VK_INSERT) logic_->KeyPressed({Key::kCopy});
        if (key.wVKey == 'A') {
          LVITEMW all{};
          all.stateMask = LVIS_SELECTED;
          all.state = LVIS_SELECTED;
          ::SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>(&all));
        }
      }
      return 0;
    }
    default:
      return 0;
  }
}

void MonitorWindow::Layout() {
  RECT area{};
  ::GetClientRect(window_, &area);
  const int dpi = SystemDpi();
  const int margin = Scaled(8, dpi);
  const int height = Scaled(25, dpi);
  const int buttonWidth = Scaled(100, dpi);
  int x = margin;
  for (MonitorControl control : {MonitorControl::kPause, MonitorControl::kClear,
                                 MonitorControl::kCopy, MonitorControl::kSave}) {
    ::MoveWindow(Child(control), x, margin, buttonWidth, height, TRUE);
    x += buttonWidth + Scaled(6, dpi);
  }
  const int right = area.right - margin;
  ::MoveWindow(Child(MonitorControl::kDropped), x, margin + Scaled(5, dpi), std::max(0, right - x),
               height, TRUE);
  const int bottomRow = area.bottom - margin - height;
  const int listTop = margin + height + margin;
  ::MoveWindow(list_, margin, listTop, std::max(0, right - margin),
               std::max(0, bottomRow - margin - listTop), TRUE);
  const int checkWidth =
      TextWidth(window_, font_, Caption(MonitorControl::kTraceCheck)) + Scaled(24, dpi);
  ::MoveWindow(Child(MonitorControl::kTraceCheck), margin, bottomRow, checkWidth, height, TRUE);
  const int chooseWidth = Scaled(30, dpi);
  const int pathLeft = margin + checkWidth + Scaled(6, dpi);
  const int pathRight = right - chooseWidth - Scaled(6, dpi);
  ::MoveWindow(Child(MonitorControl::kTracePath), pathLeft, bottomRow + Scaled(2, dpi),
               std::max(0, pathRight - pathLeft), height - Scaled(4, dpi), TRUE);
  ::MoveWindow(Child(MonitorControl::kTraceChoose), right - chooseWidth, bottomRow, chooseWidth,
               height, TRUE);
}

void MonitorWindow::PlaceBesideForm() {
  RECT beside{};
  ::GetWindowRect(form_, &beside);
  RECT own{};
  ::GetWindowRect(window_, &own);
  MONITORINFO screen{};
  screen.cbSize = sizeof screen;
  if (!::GetMonitorInfoW(::MonitorFromWindow(form_, MONITOR_DEFAULTTONEAREST), &screen)) return;
  const ScreenRect place =
      PlaceBeside(Rect(beside), own.right - own.left, own.bottom - own.top, Rect(screen.rcWork),
                  Scaled(MonitorLogic::kGap, SystemDpi()));
  ::SetWindowPos(window_, nullptr, place.left, place.top, place.width, place.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void MonitorWindow::Show() {
  if (!placed_) {
    placed_ = true;
    PlaceBesideForm();
  }
  ::ShowWindow(window_, ::IsIconic(window_) ? SW_RESTORE : SW_SHOW);
  ::SetForegroundWindow(window_);
  ::SetFocus(list_);
}

void MonitorWindow::LeaveWindow() {
  logic_.reset();
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  window_ = nullptr;
}

// MonitorView.

void MonitorWindow::SetText(MonitorControl control, const std::string& text) {
  const ScopedRestore<bool> quiet(programSetting_, true);
  ::SetWindowTextW(Child(control), Wide(text).c_str());
}

std::string MonitorWindow::Text(MonitorControl control) const {
  return Utf8(WindowText(Child(control)));
}

void MonitorWindow::SetChecked(MonitorControl control, bool checked) {
  ::SendMessageW(Child(control), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool MonitorWindow::Checked(MonitorControl control) const {
  return ::SendMessageW(Child(control), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool MonitorWindow::HasFocus(MonitorControl control) const {
  return ::GetFocus() == Child(control);
}

void MonitorWindow::RowsChanged(std::size_t dropped, std::size_t added) {
  // The list still has its old rows: the selected ones are selected again where they now are.
  std::vector<std::size_t> selected;
  if (dropped > 0) selected = SelectedRows();
  listed_ = listed_ - dropped + added;
  ::SendMessageW(list_, LVM_SETITEMCOUNT, static_cast<WPARAM>(listed_),
                 dropped > 0 ? 0 : LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
  if (selected.empty()) return;
  LVITEMW none{};
  none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  ::SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
  LVITEMW one{};
  one.stateMask = LVIS_SELECTED;
  one.state = LVIS_SELECTED;
  for (std::size_t row : selected) {
    if (row < dropped) continue;
    ::SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(row - dropped),
                   reinterpret_cast<LPARAM>(&one));
  }
}

void MonitorWindow::RowsCleared() {
  listed_ = 0;
  ::SendMessageW(list_, LVM_SETITEMCOUNT, 0, 0);
}

bool MonitorWindow::LastRowInView() const {
  const auto top = static_cast<std::size_t>(::SendMessageW(list_, LVM_GETTOPINDEX, 0, 0));
  const auto perPage = static_cast<std::size_t>(::SendMessageW(list_, LVM_GETCOUNTPERPAGE, 0, 0));
  return listed_ == 0 || top + perPage >= listed_;
}

void MonitorWindow::ShowLastRow() {
  if (listed_ == 0) return;
  ::SendMessageW(list_, LVM_ENSUREVISIBLE, static_cast<WPARAM>(listed_ - 1), FALSE);
}

std::vector<std::size_t> MonitorWindow::SelectedRows() const {
  std::vector<std::size_t> rows;
  for (int i = -1;;) {
    i = static_cast<int>(
        ::SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED));
    if (i < 0) break;
    rows.push_back(static_cast<std::size_t>(i));
  }
  return rows;
}

void MonitorWindow::SetClipboard(const std::string& utf8) {
  const std::wstring text = WithCrLf(Wide(utf8));
  if (!::OpenClipboard(window_)) return;
  ::EmptyClipboard();
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (memory != nullptr) {
    std::memcpy(::GlobalLock(memory), text.c_str(), bytes);
    ::GlobalUnlock(memory);
    if (::SetClipboardData(CF_UNICODETEXT, memory) == nullptr) ::GlobalFree(memory);
  }
  ::CloseClipboard();
}

std::string MonitorWindow::AskSavePath(const SaveDialogRequest& request) {
  return win32::AskSavePath(window_, request);
}

void MonitorWindow::StartRefreshTimer(std::uint32_t ms) {
  ::SetTimer(window_, kRefreshTimer, std::max<UINT>(ms, USER_TIMER_MINIMUM), nullptr);
}

void MonitorWindow::Hide() {
  ::ShowWindow(window_, SW_HIDE);
}

}  // namespace trevalo::win32
