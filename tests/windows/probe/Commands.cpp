#include "Commands.h"

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <vector>

#include "LineText.h"
#include "Windows.h"

namespace trevalo::probe {
namespace {

using Clock = std::chrono::steady_clock;

int Number(const std::string& word) {
  char* end = nullptr;
  const long value = std::strtol(word.c_str(), &end, 10);
  if (word.empty() || *end != '\0') throw ProbeError("not a number: '" + word + "'");
  return static_cast<int>(value);
}

const std::string& Word(const std::vector<std::string>& words, std::size_t i) {
  if (i >= words.size()) throw ProbeError("'" + words[0] + "' needs more words (see help)");
  return words[i];
}

// Polls until found() gives a window or the time is up.
template <typename Find>
HWND WaitFor(int millis, Find found) {
  const auto end = Clock::now() + std::chrono::milliseconds(millis);
  for (;;) {
    if (HWND window = found()) return window;
    if (Clock::now() >= end) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

LRESULT Send(HWND window, UINT message, WPARAM w, LPARAM l) {
  DWORD_PTR result = 0;
  if (!::SendMessageTimeoutW(window, message, w, l, SMTO_ABORTIFHUNG, 10000, &result)) {
    throw ProbeError("the window does not answer");
  }
  return static_cast<LRESULT>(result);
}

void Post(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (!::PostMessageW(window, message, w, l)) throw ProbeError("cannot post to the window");
}

bool IsClass(HWND window, const wchar_t* name) {
  return ::lstrcmpiW(ClassOf(window).c_str(), name) == 0;
}

std::string ListItem(HWND list, int index) {
  const LRESULT length = Send(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  Send(list, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return Narrow(text);
}

std::string TextOf(HWND control) {
  if (IsClass(control, WC_COMBOBOXW)) {
    const LRESULT index = Send(control, CB_GETCURSEL, 0, 0);
    return index < 0 ? "<none>" : ListItem(control, static_cast<int>(index));
  }
  return WindowText(control);
}

std::string State(HWND control) {
  const LONG_PTR style = ::GetWindowLongPtrW(control, GWL_STYLE);
  std::string state = "enabled=" + std::to_string(::IsWindowEnabled(control) ? 1 : 0);
  state += " shown=" + std::to_string((style & WS_VISIBLE) ? 1 : 0);
  state += " visible=" + std::to_string(::IsWindowVisible(control) ? 1 : 0);
  if (IsClass(control, WC_BUTTONW)) {
    state += " checked=" + std::to_string(Send(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0);
  }
  if (IsClass(control, WC_EDITW)) {
    state += " readonly=" + std::to_string((style & ES_READONLY) ? 1 : 0);
    state += " multiline=" + std::to_string((style & ES_MULTILINE) ? 1 : 0);
    state += " limit=" + std::to_string(Send(control, EM_GETLIMITTEXT, 0, 0));
  }
  if (IsClass(control, WC_COMBOBOXW)) {
    state += " droplist=" + std::to_string((style & 3) == CBS_DROPDOWNLIST ? 1 : 0);
  }
  state += " class=" + Narrow(ClassOf(control));
  return state;
}

// The control's rectangle relative to the client area's origin of another window.
std::string Rect(HWND control, HWND origin) {
  RECT r{};
  ::GetWindowRect(control, &r);
  POINT corner{0, 0};
  ::ClientToScreen(origin, &corner);
  return std::to_string(r.left - corner.x) + " " + std::to_string(r.top - corner.y) + " " +
         std::to_string(r.right - r.left) + " " + std::to_string(r.bottom - r.top);
}

std::string Items(HWND list) {
  std::string all;
  const LRESULT count = Send(list, CB_GETCOUNT, 0, 0);
  for (int i = 0; i < count; ++i) {
    if (i > 0) all += '\t';
    all += Escape(ListItem(list, i));
  }
  return all;
}

void PressKey(HWND control, const std::string& key) {
  struct Key {
    const char* name;
    UINT vk;
    wchar_t ch;  // 0: no character
  };
  static const Key kKeys[] = {{"enter", VK_RETURN, L'\r'}, {"escape", VK_ESCAPE, 0x1b},
                              {"space", VK_SPACE, L' '},   {"tab", VK_TAB, L'\t'},
                              {"f12", VK_F12, 0},          {"f5", VK_F5, 0}};
  if (key == "altenter") {
    // Enter with Alt held: a system key, the context bit set.
    const UINT scan = ::MapVirtualKeyW(VK_RETURN, MAPVK_VK_TO_VSC);
    const LPARAM down = 1 | (static_cast<LPARAM>(scan) << 16) | (LPARAM{1} << 29);
    Post(control, WM_SYSKEYDOWN, VK_RETURN, down);
    Post(control, WM_SYSCHAR, L'\r', down);
    Post(control, WM_SYSKEYUP, VK_RETURN, down | (LPARAM{1} << 30) | (LPARAM{1} << 31));
    return;
  }
  for (const Key& k : kKeys) {
    if (key != k.name) continue;
    const UINT scan = ::MapVirtualKeyW(k.vk, MAPVK_VK_TO_VSC);
    const LPARAM down = 1 | (static_cast<LPARAM>(scan) << 16);
    const LPARAM up = down | (LPARAM{1} << 30) | (LPARAM{1} << 31);
    Post(control, WM_KEYDOWN, k.vk, down);
    if (k.ch != 0) Post(control, WM_CHAR, k.ch, down);
    Post(control, WM_KEYUP, k.vk, up);
    return;
  }
  throw ProbeError("unknown key '" + key + "'");
}

// A message box: its caption, its texts (one per static control, in order) and its buttons.
std::string DescribeBox(HWND box) {
  std::string texts;
  std::string buttons;
  for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    const std::string text = WindowText(child);
    if (text.empty()) continue;
    if (IsClass(child, WC_BUTTONW)) {
      if (!buttons.empty()) buttons += '|';
      buttons += text;
    } else if (IsClass(child, WC_STATICW)) {
      if (!texts.empty()) texts += '\n';
      texts += text;
    }
  }
  return Escape(WindowText(box)) + "\t" + Escape(texts) + "\t" + Escape(buttons);
}

// Presses a box's button, found by its text or its ID, as the dialog's own command.
void PressBoxButton(HWND box, const std::string& which) {
  for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (!IsClass(child, WC_BUTTONW)) continue;
    const int id = ::GetDlgCtrlID(child);
    if (WindowText(child) == which || std::to_string(id) == which) {
      Post(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(child));
      return;
    }
  }
  throw ProbeError("the box has no button '" + which + "'");
}

UINT DpiOf(HWND window) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  const auto get = reinterpret_cast<GetDpiForWindowFn>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (get != nullptr) return get(window);
  HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
  ::ReleaseDC(nullptr, screen);
  return static_cast<UINT>(dpi);
}

const wchar_t* TopLevelClass(const std::string& name) {
  if (name == "main") return L"TForm1";
  if (name == "monitor") return L"TrevaloMonitor";
  if (name == "picker") return L"TrevaloDevicePicker";
  throw ProbeError("unknown window '" + name + "'");
}

}  // namespace

const char* CommandHelp() {
  return "Commands, one a line; each answer is one line, \"ok ...\" or \"error ...\".\n"
         "Controls: an ID beneath the main window (1010), or monitor:ID, picker:ID, box:ID;\n"
         "main is the main window itself. Texts are escaped: \\\\ \\t \\n \\r.\n"
         "  main MS              wait up to MS for the shown main window; answers its process ID\n"
         "  started MS           wait up to MS for the main window or a box of the start-up\n"
         "  gone MS              wait up to MS until the main window no longer exists\n"
         "  window NAME MS       wait up to MS for a shown top-level main|monitor|picker\n"
         "  shown NAME           1 when that top-level window is shown, else 0\n"
         "  text C               the text; a drop-down list's chosen item or <none>\n"
         "  items C              a drop-down list's items, tab-separated\n"
         "  state C              enabled= shown= visible= checked= readonly= ... class=\n"
         "  rect C [ORIGIN]      left top width height from ORIGIN's client area (main's)\n"
         "  screenrect C         left top width height on the screen, the frame included\n"
         "  frame C              a top-level window's frame: sizeable=0|1 maximize=0|1\n"
         "  resize C W H         give a top-level window that outer size, as a user's drag does\n"
         "  dpi                  the main window's DPI\n"
         "  sysdpi               the DPI this probe started with\n"
         "  focus                the ID of the control with the keyboard focus (0: none)\n"
         "  count C              a list view's item count\n"
         "  click C              press a button, check box or radio button\n"
         "  command C            tell a button's parent it was clicked (WM_COMMAND)\n"
         "  pick C INDEX         choose a drop-down list's item as the user does\n"
         "  settext C TEXT       set an edit's text (the rest of the line, escaped)\n"
         "  fits C TEXT          where TEXT would end in an edit, and its text area's right\n"
         "                       edge: END RIGHT (the edit's text is put back)\n"
         "  key C enter|altenter|escape|space|tab|f12|f5   a key pressed on the control\n"
         "  tab C INDEX          choose a tab control's page as the user does\n"
         "  box MS               wait up to MS for a box: caption, text, buttons (tab-separated)\n"
         "  nobox                ok when no box is open, error otherwise\n"
         "  press TEXT|ID        press a box's button\n"
         "  close                close the main window as its close button does\n"
         "  endsession           log-off: WM_QUERYENDSESSION, then WM_ENDSESSION\n";
}

std::string RunCommand(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream split(line);
  for (std::string word; split >> word;) words.push_back(word);
  if (words.empty()) throw ProbeError("empty command");
  // The words from the n-th on, as typed (spaces kept).
  auto rest = [&](std::size_t n) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < n; ++i) {
      at = line.find_first_not_of(' ', at);
      at = line.find(' ', at);
      if (at == std::string::npos) return std::string();
    }
    return line.substr(at + 1);
  };
  const std::string& name = words[0];
  if (name == "help") return Escape(CommandHelp());
  if (name == "main" || name == "window") {
    const std::string which = name == "main" ? "main" : Word(words, 1);
    const int millis = Number(Word(words, name == "main" ? 1 : 2));
    const wchar_t* className = TopLevelClass(which);
    HWND window = WaitFor(millis, [&] { return FindShownTopLevel(className); });
    if (window == nullptr) throw ProbeError("no shown " + which + " window");
    if (which == "main") SetMainWindow(window);
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    return std::to_string(process);
  }
  if (name == "started") {
    // The main window shown, or a box of the start-up in front of the window not yet shown.
    HWND window = WaitFor(Number(Word(words, 1)), [] {
      HWND main = FindShownTopLevel(L"TForm1");
      if (main == nullptr && FindBox() != nullptr) main = FindTopLevel(L"TForm1");
      return main;
    });
    if (window == nullptr) throw ProbeError("the program shows neither its window nor a box");
    SetMainWindow(window);
    return ::IsWindowVisible(window) ? "window" : "box";
  }
  if (name == "shown") return FindShownTopLevel(TopLevelClass(Word(words, 1))) ? "1" : "0";
  if (name == "gone") {
    HWND window = MainWindow();
    const HWND still =
        WaitFor(Number(Word(words, 1)), [&] { return ::IsWindow(window) ? nullptr : window; });
    if (still == nullptr) throw ProbeError("the main window is still there");
    return "gone";
  }
  if (name == "text") return Escape(TextOf(ResolveTarget(Word(words, 1))));
  if (name == "items") return Items(ResolveTarget(Word(words, 1)));
  if (name == "state") return State(ResolveTarget(Word(words, 1)));
  if (name == "rect") {
    HWND control = ResolveTarget(Word(words, 1));
    HWND origin = words.size() > 2 ? ResolveTarget(words[2]) : MainWindow();
    return Rect(control, origin);
  }
  if (name == "screenrect") {
    RECT r{};
    ::GetWindowRect(ResolveTarget(Word(words, 1)), &r);
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " +
           std::to_string(r.right - r.left) + " " + std::to_string(r.bottom - r.top);
  }
  if (name == "frame") {
    const LONG_PTR style = ::GetWindowLongPtrW(ResolveTarget(Word(words, 1)), GWL_STYLE);
    return std::string("sizeable=") + ((style & WS_THICKFRAME) ? "1" : "0") +
           " maximize=" + ((style & WS_MAXIMIZEBOX) ? "1" : "0");
  }
  if (name == "resize") {
    HWND window = ResolveTarget(Word(words, 1));
    if (!::SetWindowPos(window, nullptr, 0, 0, Number(Word(words, 2)), Number(Word(words, 3)),
                        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)) {
      throw ProbeError("the window was not resized");
    }
    return "resized";
  }
  if (name == "dpi") return std::to_string(DpiOf(MainWindow()));
  if (name == "sysdpi") {
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
    ::ReleaseDC(nullptr, screen);
    return std::to_string(dpi);
  }
  if (name == "focus") {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    const DWORD thread = ::GetWindowThreadProcessId(MainWindow(), nullptr);
    if (!::GetGUIThreadInfo(thread, &info) || info.hwndFocus == nullptr) return "0";
    return std::to_string(::GetDlgCtrlID(info.hwndFocus));
  }
  if (name == "count") {
    return std::to_string(Send(ResolveTarget(Word(words, 1)), LVM_GETITEMCOUNT, 0, 0));
  }
  if (name == "click") {
    Post(ResolveTarget(Word(words, 1)), BM_CLICK, 0, 0);
    return "clicked";
  }
  if (name == "command") {
    // The click as its parent hears of it, for a button of a window that is not active.
    HWND button = ResolveTarget(Word(words, 1));
    Post(::GetParent(button), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(button), BN_CLICKED),
         reinterpret_cast<LPARAM>(button));
    return "sent";
  }
  if (name == "pick") {
    HWND list = ResolveTarget(Word(words, 1));
    const int index = Number(Word(words, 2));
    if (Send(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0) != index) {
      throw ProbeError("no item " + std::to_string(index));
    }
    Post(::GetParent(list), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(list), CBN_SELCHANGE),
         reinterpret_cast<LPARAM>(list));
    return "picked";
  }
  if (name == "settext") {
    HWND edit = ResolveTarget(Word(words, 1));
    const std::wstring wide = Wide(Unescape(rest(2)));
    Send(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    return "set";
  }
  if (name == "fits") {
    // A character more after the text: its left edge is where the text ends, in the edit's
    // own font and margins.
    HWND edit = ResolveTarget(Word(words, 1));
    const std::wstring before = Wide(TextOf(edit));
    const std::wstring wide = Wide(Unescape(rest(2))) + L"0";
    Send(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    const auto end = static_cast<short>(LOWORD(Send(edit, EM_POSFROMCHAR, wide.size() - 1, 0)));
    RECT area{};
    Send(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
    Send(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(before.c_str()));
    return std::to_string(end) + " " + std::to_string(area.right);
  }
  if (name == "key") {
    PressKey(ResolveTarget(Word(words, 1)), Word(words, 2));
    return "pressed";
  }
  if (name == "tab") {
    Post(ResolveTarget(Word(words, 1)), TCM_SETCURFOCUS,
         static_cast<WPARAM>(Number(Word(words, 2))), 0);
    return "chosen";
  }
  if (name == "box") {
    HWND box = WaitFor(Number(Word(words, 1)), FindBox);
    if (box == nullptr) throw ProbeError("no box");
    return DescribeBox(box);
  }
  if (name == "nobox") {
    if (HWND box = FindBox()) throw ProbeError("a box is open: " + DescribeBox(box));
    return "none";
  }
  if (name == "press") {
    HWND box = FindBox();
    if (box == nullptr) throw ProbeError("no box");
    PressBoxButton(box, rest(1));
    return "pressed";
  }
  if (name == "close") {
    Post(MainWindow(), WM_CLOSE, 0, 0);
    return "closing";
  }
  if (name == "endsession") {
    const LRESULT agreed = Send(MainWindow(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
    Send(MainWindow(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    return "query=" + std::to_string(agreed != 0 ? 1 : 0);
  }
  throw ProbeError("unknown command '" + name + "' (try help)");
}

}  // namespace trevalo::probe
