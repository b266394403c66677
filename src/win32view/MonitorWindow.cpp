#include "win32view/MonitorWindow.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "form/ErrorBox.h"
#include "form/TraceControl.h"
#include "settings/ReplaceFile.h"
#include "win32view/Dpi.h"
#include "win32view/Text.h"
#include "win32view/WindowClass.h"
#include "win32view/WindowIds.h"

namespace trevalo::win32 {
namespace {

constexpr UINT_PTR kFlushTimer = 1;

void RegisterMonitorClass() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  const WNDCLASSEXW monitor = FaceClass(kMonitorClass, true);
  ::RegisterClassExW(&monitor);
}

int TextWidth(HWND window, HFONT font, const wchar_t* text) {
  HDC dc = ::GetDC(window);
  HGDIOBJ old = ::SelectObject(dc, font);
  SIZE size{};
  ::GetTextExtentPoint32W(dc, text, ::lstrlenW(text), &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(window, dc);
  return size.cx;
}

COLORREF DirectionColour(LineDirection direction) {
  switch (direction) {
    case LineDirection::kSent:
      return RGB(0x1f, 0x4e, 0x9c);
    case LineDirection::kDiscarded:
      return RGB(0x80, 0x80, 0x80);
    case LineDirection::kEvent:
      return RGB(0xa0, 0x30, 0x00);
    default:
      return ::GetSysColor(COLOR_WINDOWTEXT);
  }
}

std::wstring WindowText(HWND window) {
  const int length = ::GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = ::GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return text;
}

// The save dialog: the path chosen, or "" when cancelled.
std::wstring AskPath(HWND owner, const wchar_t* title, const std::wstring& start,
                     const wchar_t* filter, const wchar_t* extension, DWORD flags) {
  std::vector<wchar_t> path(32768, L'\0');
  std::copy_n(start.begin(), std::min(start.size(), path.size() - 1), path.begin());
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrTitle = title;
  dialog.lpstrFilter = filter;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = path.data();
  dialog.nMaxFile = static_cast<DWORD>(path.size());
  dialog.lpstrDefExt = extension;
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | flags;
  if (!::GetSaveFileNameW(&dialog)) return {};
  return path.data();
}

}  // namespace

MonitorWindow::MonitorWindow(HWND form, HFONT font, TraceControl& trace, std::size_t capacity)
    : form_(form), font_(font), trace_(trace), rows_(capacity) {
  RegisterMonitorClass();
  const int dpi = SystemDpi();
  window_ = ::CreateWindowExW(WS_EX_CONTROLPARENT, kMonitorClass, L"Монитор обмена",
                              WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                              Scaled(1100, dpi), Scaled(420, dpi), nullptr, nullptr,
                              ProgramInstance(), nullptr);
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
  // The pressed button looks much like the released one: its text tells the state.
  make(WC_BUTTONW, L"Пауза", BS_AUTOCHECKBOX | BS_PUSHLIKE | WS_TABSTOP, kMonitorPause);
  make(WC_BUTTONW, L"Очистить", BS_PUSHBUTTON | WS_TABSTOP, kMonitorClear);
  make(WC_BUTTONW, L"Копировать", BS_PUSHBUTTON | WS_TABSTOP, kMonitorCopy);
  make(WC_BUTTONW, L"Сохранить…", BS_PUSHBUTTON | WS_TABSTOP, kMonitorSave);
  make(WC_STATICW, L"", SS_RIGHT | SS_NOPREFIX, kMonitorDropped);
  list_ = make(WC_LISTVIEWW, L"",
               LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | WS_TABSTOP | WS_GROUP, kMonitorList,
               WS_EX_CLIENTEDGE);
  make(WC_BUTTONW, L"Записывать журнал обмена в файл:", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP,
       kMonitorTraceCheck);
  make(WC_EDITW, L"", ES_AUTOHSCROLL | WS_TABSTOP, kMonitorTracePath, WS_EX_CLIENTEDGE);
  make(WC_BUTTONW, L"…", BS_PUSHBUTTON | WS_TABSTOP, kMonitorTraceChoose);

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
  const int widths[] = {digit * 14,         digit * 7,  digit * 3,
                        hexDigit * 54 + 12, digit * 30, digit * 40};
  for (int column = 0; column < MonitorBuffer::kColumnCount; ++column) {
    std::wstring caption = Wide(MonitorColumnCaption(column));
    LVCOLUMNW spec{};
    spec.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    spec.pszText = caption.data();
    spec.cx = widths[column];
    spec.iSubItem = column;
    ::SendMessageW(list_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column),
                   reinterpret_cast<LPARAM>(&spec));
  }
  trace_.OnChanged([this] { ShowTraceState(); });
  ShowTraceState();
  ShowDropped();
  Layout();
}

MonitorWindow::~MonitorWindow() {
  DetachLineSink(this);
  trace_.OnChanged({});
  if (window_ != nullptr) {
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    ::DestroyWindow(window_);
  }
  if (hexFont_ != nullptr) ::DeleteObject(hexFont_);
}

LRESULT CALLBACK MonitorWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* monitor = reinterpret_cast<MonitorWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (monitor == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
  return monitor->OnMessage(message, wParam, lParam);
}

LRESULT MonitorWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      Layout();
      return 0;
    case WM_CLOSE:
      Close();
      return 0;
    case WM_SHOWWINDOW:
      // Listens while shown only.
      if (wParam) {
        if (!attached_) AttachLineSink(this);
        attached_ = true;
      } else {
        if (attached_) DetachLineSink(this);
        attached_ = false;
        FlushPending();
      }
      break;
    case WM_TIMER:
      if (wParam == kFlushTimer) {
        ::KillTimer(window_, kFlushTimer);
        flushTimerRunning_ = false;
        FlushPending();
      }
      return 0;
    case WM_NOTIFY:
      return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kMonitorPause:
          if (HIWORD(wParam) == BN_CLICKED) SetPaused(Paused());
          return 0;
        case kMonitorClear:
          pending_.clear();
          rows_.Clear();
          ::SendMessageW(list_, LVM_SETITEMCOUNT, 0, 0);
          ShowDropped();
          return 0;
        case kMonitorCopy:
          CopySelection();
          return 0;
        case kMonitorSave:
          SaveAs();
          return 0;
        case kMonitorTraceCheck:
          if (HIWORD(wParam) == BN_CLICKED) ApplyTraceChoice();
          return 0;
        case kMonitorTracePath:
          if (HIWORD(wParam) == EN_KILLFOCUS) TakeTypedTraceFile();
          return 0;
        case kMonitorTraceChoose:
          ChooseTraceFile();
          return 0;
        case IDOK:
          // Enter in the path field takes the path, as leaving the field does.
          if (::GetFocus() == Child(kMonitorTracePath)) TakeTypedTraceFile();
          return 0;
        case IDCANCEL:
          Close();
          return 0;
        default:
          return 0;
      }
    case WM_CTLCOLORSTATIC:
      if (reinterpret_cast<HWND>(lParam) == Child(kMonitorDropped)) {
        ::SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
      }
      break;
    default:
      break;
  }
  return ::DefWindowProcW(window_, message, wParam, lParam);
}

LRESULT MonitorWindow::OnNotify(const NMHDR& header) {
  if (header.hwndFrom != list_) return 0;
  switch (header.code) {
    case LVN_GETDISPINFOW: {
      auto& info = const_cast<NMLVDISPINFOW&>(reinterpret_cast<const NMLVDISPINFOW&>(header));
      if ((info.item.mask & LVIF_TEXT) == 0 || info.item.iItem < 0 ||
          static_cast<std::size_t>(info.item.iItem) >= rows_.Size()) {
        return 0;
      }
      cell_ = Wide(
          MonitorCellText(rows_.At(static_cast<std::size_t>(info.item.iItem)), info.item.iSubItem));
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
          if (row < rows_.Size()) draw.clrText = DirectionColour(rows_.At(row).direction);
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
        if (key.wVKey == 'C' || key.wVKey == VK_INSERT) CopySelection();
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
  for (int id : {kMonitorPause, kMonitorClear, kMonitorCopy, kMonitorSave}) {
    ::MoveWindow(Child(id), x, margin, buttonWidth, height, TRUE);
    x += buttonWidth + Scaled(6, dpi);
  }
  const int right = area.right - margin;
  ::MoveWindow(Child(kMonitorDropped), x, margin + Scaled(5, dpi), std::max(0, right - x), height,
               TRUE);
  const int bottomRow = area.bottom - margin - height;
  const int listTop = margin + height + margin;
  ::MoveWindow(list_, margin, listTop, std::max(0, right - margin),
               std::max(0, bottomRow - margin - listTop), TRUE);
  const int checkWidth =
      TextWidth(window_, font_, L"Записывать журнал обмена в файл:") + Scaled(24, dpi);
  ::MoveWindow(Child(kMonitorTraceCheck), margin, bottomRow, checkWidth, height, TRUE);
  const int chooseWidth = Scaled(30, dpi);
  const int pathLeft = margin + checkWidth + Scaled(6, dpi);
  const int pathRight = right - chooseWidth - Scaled(6, dpi);
  ::MoveWindow(Child(kMonitorTracePath), pathLeft, bottomRow + Scaled(2, dpi),
               std::max(0, pathRight - pathLeft), height - Scaled(4, dpi), TRUE);
  ::MoveWindow(Child(kMonitorTraceChoose), right - chooseWidth, bottomRow, chooseWidth, height,
               TRUE);
}

void MonitorWindow::PlaceBesideForm() {
  // Beside the form where the whole monitor fits on the form's screen, to the right or else to
  // the left; otherwise as far right as it stays on the screen. A smaller screen gets a
  // monitor of its size.
  RECT beside{};
  ::GetWindowRect(form_, &beside);
  RECT own{};
  ::GetWindowRect(window_, &own);
  MONITORINFO screen{};
  screen.cbSize = sizeof screen;
  if (!::GetMonitorInfoW(::MonitorFromWindow(form_, MONITOR_DEFAULTTONEAREST), &screen)) return;
  const RECT area = screen.rcWork;
  const int width = std::min(own.right - own.left, area.right - area.left);
  const int height = std::min(own.bottom - own.top, area.bottom - area.top);
  const int top = std::clamp(static_cast<int>(beside.top), static_cast<int>(area.top),
                             static_cast<int>(area.bottom) - height);
  const int gap = Scaled(8, SystemDpi());
  int left = area.right - width;
  if (beside.right + gap + width <= area.right) {
    left = beside.right + gap;
  } else if (beside.left - gap - width >= area.left) {
    left = beside.left - gap - width;
  }
  ::SetWindowPos(window_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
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

void MonitorWindow::Close() {
  ::ShowWindow(window_, SW_HIDE);
}

void MonitorWindow::LeaveWindow() {
  DetachLineSink(this);
  attached_ = false;
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  window_ = nullptr;
}

void MonitorWindow::OnLineEvent(const LineEvent& event) {
  pending_.push_back(event);
  // While paused the gathered events wait, within the same bound as the list.
  if (pending_.size() > rows_.Capacity()) {
    const std::size_t excess = pending_.size() - rows_.Capacity();
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(excess));
    rows_.CountDropped(excess);
  }
  if (Paused() || flushTimerRunning_) return;
  // A lone event shows at once; events that follow within the interval wait for its end.
  const DWORD since = flushedOnce_ ? ::GetTickCount() - lastFlush_ : kRefreshMillis;
  const DWORD wait = since >= static_cast<DWORD>(kRefreshMillis) ? 0 : kRefreshMillis - since;
  flushTimerRunning_ = true;
  ::SetTimer(window_, kFlushTimer, std::max<DWORD>(wait, USER_TIMER_MINIMUM), nullptr);
}

bool MonitorWindow::Paused() const {
  return ::SendMessageW(Child(kMonitorPause), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void MonitorWindow::SetPaused(bool paused) {
  ::SetWindowTextW(Child(kMonitorPause), paused ? L"Продолжить" : L"Пауза");
  if (!paused) FlushPending();
}

void MonitorWindow::FlushPending() {
  if (Paused() || pending_.empty()) {
    ShowDropped();
    return;
  }
  const int before = static_cast<int>(rows_.Size());
  // Followed while the last row is in view.
  const int top = static_cast<int>(::SendMessageW(list_, LVM_GETTOPINDEX, 0, 0));
  const int perPage = static_cast<int>(::SendMessageW(list_, LVM_GETCOUNTPERPAGE, 0, 0));
  const bool following = before == 0 || top + perPage >= before;
  // The selected rows, to be selected again where they are after the oldest go.
  std::vector<int> selected;
  for (int i = -1;;) {
    i = static_cast<int>(
        ::SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED));
    if (i < 0) break;
    selected.push_back(i);
  }
  std::vector<LineEvent> batch;
  batch.swap(pending_);
  const MonitorBuffer::BatchPlan plan = rows_.PlanFor(batch.size());
  rows_.Append(std::move(batch), plan);
  const int count = static_cast<int>(rows_.Size());
  const int shift = static_cast<int>(plan.dropOldest);
  ::SendMessageW(list_, LVM_SETITEMCOUNT, static_cast<WPARAM>(count),
                 shift > 0 ? 0 : LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
  if (shift > 0 && !selected.empty()) {
    LVITEMW none{};
    none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                   reinterpret_cast<LPARAM>(&none));
    LVITEMW one{};
    one.stateMask = LVIS_SELECTED;
    one.state = LVIS_SELECTED;
    for (int row : selected) {
      if (row - shift >= 0) {
        ::SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(row - shift),
                       reinterpret_cast<LPARAM>(&one));
      }
    }
  }
  if (following && count > 0) {
    ::SendMessageW(list_, LVM_ENSUREVISIBLE, static_cast<WPARAM>(count - 1), FALSE);
  }
  lastFlush_ = ::GetTickCount();
  flushedOnce_ = true;
  ShowDropped();
}

void MonitorWindow::ShowDropped() {
  const std::uint64_t dropped = rows_.Dropped();
  const std::wstring text =
      dropped == 0 ? std::wstring() : L"Старые события удалены: " + std::to_wstring(dropped);
  ::SetWindowTextW(Child(kMonitorDropped), text.c_str());
}

std::string MonitorWindow::SelectedText() const {
  std::string text;
  for (int i = -1;;) {
    i = static_cast<int>(
        ::SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED));
    if (i < 0 || static_cast<std::size_t>(i) >= rows_.Size()) break;
    text += MonitorRowText(rows_.At(static_cast<std::size_t>(i)));
    text += '\n';
  }
  return text;
}

void MonitorWindow::CopySelection() {
  const std::wstring text = WithCrLf(Wide(SelectedText()));
  if (text.empty() || !::OpenClipboard(window_)) return;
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

void MonitorWindow::SaveAs() {
  // A name without an extension gets .txt; a file that exists is asked about, then replaced.
  const std::wstring path = AskPath(window_, L"Сохранить обмен", L"",
                                    L"Текстовые документы (*.txt)\0*.txt\0Все файлы (*)\0*.*\0\0",
                                    L"txt", OFN_OVERWRITEPROMPT);
  if (path.empty()) return;
  std::string text;
  for (std::size_t row = 0; row < rows_.Size(); ++row) {
    text += MonitorRowText(rows_.At(row));
    text += '\n';
  }
  const std::string named = Utf8(path);
  // A new file beside the old one, put in its place once whole: a failure leaves the old file.
  errno = 0;
  if (ReplaceFileContents(named, text)) return;
  const std::string reason = errno != 0 ? std::string(std::strerror(errno))
                                        : "это не обычный файл, или запись в него запрещена";
  ShowMessageBox("Не удалось сохранить " + named + ": " + reason);
}

void MonitorWindow::ShowTraceState() {
  ::SendMessageW(Child(kMonitorTraceCheck), BM_SETCHECK,
                 trace_.Running() ? BST_CHECKED : BST_UNCHECKED, 0);
  HWND path = Child(kMonitorTracePath);
  if (::GetFocus() != path || ::GetWindowTextLengthW(path) == 0) {
    ::SetWindowTextW(path, Wide(trace_.Settings().File).c_str());
  }
}

void MonitorWindow::ApplyTraceChoice() {
  // Both taken before either applies: applying one shows the trace's state in both.
  const bool wanted = ::SendMessageW(Child(kMonitorTraceCheck), BM_GETCHECK, 0, 0) == BST_CHECKED;
  const std::string typed = Utf8(WindowText(Child(kMonitorTracePath)));
  if (!typed.empty() && typed != trace_.Settings().File) trace_.SetFile(typed);
  trace_.SetEnabled(wanted);
  ShowTraceState();
}

void MonitorWindow::TakeTypedTraceFile() {
  const std::string typed = Utf8(WindowText(Child(kMonitorTracePath)));
  if (typed == trace_.Settings().File) return;
  trace_.SetFile(typed);
  ShowTraceState();
}

void MonitorWindow::ChooseTraceFile() {
  const std::wstring chosen =
      AskPath(window_, L"Журнал обмена", WindowText(Child(kMonitorTracePath)),
              L"Журналы (*.log)\0*.log\0Все файлы (*)\0*.*\0\0", nullptr, 0);
  if (chosen.empty()) return;
  ::SetWindowTextW(Child(kMonitorTracePath), chosen.c_str());
  trace_.SetFile(Utf8(chosen));
  ShowTraceState();
}

}  // namespace trevalo::win32
