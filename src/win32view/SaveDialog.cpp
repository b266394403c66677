#include "win32view/SaveDialog.h"

#include <commdlg.h>

#include <algorithm>
#include <vector>

#include "win32view/Text.h"

namespace trevalo::win32 {

std::wstring DialogFilter(const std::string& filter) {
  std::wstring spec = Wide(filter);
  std::replace(spec.begin(), spec.end(), L'|', L'\0');
  spec.push_back(L'\0');
  spec.push_back(L'\0');
  return spec;
}

std::wstring NativeFolder(const std::string& folder) {
  std::wstring native = Wide(folder);
  std::replace(native.begin(), native.end(), L'/', L'\\');
  return native;
}

std::string AskSavePath(HWND owner, const SaveDialogRequest& request) {
  std::vector<wchar_t> path(32768, L'\0');
  const std::wstring offered = NativeFolder(request.name);
  std::copy_n(offered.begin(), std::min(offered.size(), path.size() - 1), path.begin());
  const std::wstring filterSpec = DialogFilter(request.filter);
  const std::wstring initial = NativeFolder(request.folder);
  const std::wstring extension = Wide(request.defaultExt);
  const std::wstring title = Wide(request.title);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrTitle = title.empty() ? nullptr : title.c_str();
  dialog.lpstrFilter = filterSpec.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = path.data();
  dialog.nMaxFile = static_cast<DWORD>(path.size());
  dialog.lpstrInitialDir = initial.empty() ? nullptr : initial.c_str();
  dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST |
                 (request.confirmOverwrite ? OFN_OVERWRITEPROMPT : 0);
  if (!::GetSaveFileNameW(&dialog)) return {};
  return Utf8(path.data());
}

}  // namespace trevalo::win32
