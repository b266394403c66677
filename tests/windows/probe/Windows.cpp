#include "Windows.h"

#include <cstdlib>

#include "Commands.h"

namespace trevalo::probe {
namespace {

HWND gMain = nullptr;

struct TopLevelSearch {
  const wchar_t* className;
  DWORD process;  // 0: any
  HWND found;
  bool shownOnly = true;
};

BOOL CALLBACK MatchTopLevel(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<TopLevelSearch*>(param);
  if (search->shownOnly && !::IsWindowVisible(window)) return TRUE;
  if (ClassOf(window) != search->className) return TRUE;
  if (search->process != 0) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    if (process != search->process) return TRUE;
  }
  search->found = window;
  return FALSE;
}

struct ChildSearch {
  int id;
  HWND found;
};

BOOL CALLBACK MatchChild(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<ChildSearch*>(param);
  if (::GetDlgCtrlID(window) != search->id) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

std::string Narrow(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n,
                        nullptr, nullptr);
  return utf8;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[128] = {};
  ::GetClassNameW(window, name, 128);
  return name;
}

HWND FindShownTopLevel(const wchar_t* className) {
  TopLevelSearch search{className, 0, nullptr};
  ::EnumWindows(MatchTopLevel, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND MainWindow() {
  if (gMain == nullptr || !::IsWindow(gMain)) throw ProbeError("no main window");
  return gMain;
}

void SetMainWindow(HWND window) {
  gMain = window;
}

HWND FindTopLevel(const wchar_t* className) {
  TopLevelSearch search{className, 0, nullptr, false};
  ::EnumWindows(MatchTopLevel, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND FindBox() {
  // A box may come up during the start, before the main window is shown.
  HWND main = gMain != nullptr && ::IsWindow(gMain) ? gMain : FindTopLevel(L"TForm1");
  if (main == nullptr) return nullptr;
  DWORD process = 0;
  ::GetWindowThreadProcessId(main, &process);
  TopLevelSearch search{L"#32770", process, nullptr};
  ::EnumWindows(MatchTopLevel, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND FindControl(HWND root, int id) {
  ChildSearch search{id, nullptr};
  ::EnumChildWindows(root, MatchChild, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND ResolveTarget(const std::string& name) {
  if (name == "main") return MainWindow();
  HWND root = nullptr;
  std::string id = name;
  const auto colon = name.find(':');
  if (colon == std::string::npos) {
    root = MainWindow();
  } else {
    const std::string where = name.substr(0, colon);
    id = name.substr(colon + 1);
    if (where == "monitor") {
      root = FindShownTopLevel(L"TrevaloMonitor");
    } else if (where == "picker") {
      root = FindShownTopLevel(L"TrevaloDevicePicker");
    } else if (where == "box") {
      root = FindBox();
    } else {
      throw ProbeError("unknown window '" + where + "'");
    }
    if (root == nullptr) throw ProbeError("no " + where + " window");
  }
  char* end = nullptr;
  const long number = std::strtol(id.c_str(), &end, 10);
  if (id.empty() || *end != '\0') throw ProbeError("bad control ID '" + id + "'");
  HWND control = FindControl(root, static_cast<int>(number));
  if (control == nullptr) throw ProbeError("no control " + name);
  return control;
}

std::string WindowText(HWND window) {
  DWORD_PTR length = 0;
  if (!::SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) {
    throw ProbeError("the window does not answer");
  }
  std::wstring text(length + 1, L'\0');
  DWORD_PTR got = 0;
  ::SendMessageTimeoutW(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()),
                        SMTO_ABORTIFHUNG, 5000, &got);
  text.resize(got);
  return Narrow(text);
}

}  // namespace trevalo::probe
