// trevalo: exercises an electronic scale over a serial line; the Windows window.
#include <windows.h>
// clang-format off
#include <commctrl.h>
#include <objbase.h>
// clang-format on

#include <clocale>
#include <string>

#include "core/AppPaths.h"
#include "core/FormatSettings.h"
#include "results/DataFile.h"
#include "win32view/MainWindow.h"
#include "win32view/MessagePump.h"
#include "win32view/Text.h"

namespace {

// The executable's folder in UTF-8, ending in a separator.
std::string ProgramFolder() {
  std::wstring path(32768, L'\0');
  const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(n < path.size() ? n : 0);
  const std::size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return ".\\";
  return trevalo::win32::Utf8(path.substr(0, slash + 1));
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  trevalo::KeepRunningPastFileSizeLimit();
  std::setlocale(LC_ALL, "");
  trevalo::LoadSystemFormatSettings();
  trevalo::SetExecutableDirectory(ProgramFolder());
  // The save dialog and the shell's opening of the results file want a single-threaded
  // apartment.
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES;
  ::InitCommonControlsEx(&controls);

  int exitCode = 0;
  {
    trevalo::win32::MainWindow form;
    form.Logic().StartUp();
    // Closed during the start-up (its box open, perhaps): the loop has nothing left to do.
    if (!form.Logic().Destroyed()) exitCode = trevalo::win32::RunMessageLoop();
  }
  if (SUCCEEDED(com)) ::CoUninitialize();
  return exitCode;
}
