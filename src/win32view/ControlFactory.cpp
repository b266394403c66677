#include "win32view/ControlFactory.h"

#include <commctrl.h>

#include "win32view/Text.h"

namespace trevalo::win32 {
namespace {

constexpr int kDesignFontPixels = 11;

struct Kind {
  const wchar_t* windowClass;
  DWORD style;
  DWORD extendedStyle;
};

Kind KindOf(const ControlSpec& spec) {
  switch (spec.kind) {
    case ControlKind::kPages:
      return {WC_TABCONTROLW, WS_TABSTOP | WS_GROUP | WS_CLIPSIBLINGS, 0};
    case ControlKind::kBevel:
      return {WC_STATICW, SS_ETCHEDFRAME, 0};
    case ControlKind::kLabel:
      return {WC_STATICW, SS_LEFT | SS_NOPREFIX, 0};
    case ControlKind::kCentredLabel:
      return {WC_STATICW, SS_CENTER | SS_NOPREFIX, 0};
    case ControlKind::kPickList:
      return {WC_COMBOBOXW, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP, 0};
    case ControlKind::kButton:
      return {WC_BUTTONW, BS_PUSHBUTTON | BS_NOTIFY | WS_TABSTOP | WS_GROUP, 0};
    case ControlKind::kMemo:
      return {WC_EDITW, ES_MULTILINE | ES_READONLY | WS_TABSTOP | WS_GROUP, WS_EX_CLIENTEDGE};
    case ControlKind::kEdit:
      return {WC_EDITW, ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, WS_EX_CLIENTEDGE};
    case ControlKind::kReadOnly:
      return {WC_EDITW, ES_AUTOHSCROLL | ES_READONLY | WS_TABSTOP | WS_GROUP, WS_EX_CLIENTEDGE};
    case ControlKind::kCheckBox:
      return {WC_BUTTONW, BS_AUTOCHECKBOX | BS_NOTIFY | WS_TABSTOP | WS_GROUP, 0};
    case ControlKind::kGroup:
      return {WC_BUTTONW, BS_GROUPBOX, 0};
    case ControlKind::kRadio:
      // The first of the group starts it; arrows move between its buttons.
      return {WC_BUTTONW,
              static_cast<DWORD>(BS_AUTORADIOBUTTON | BS_NOTIFY |
                                 (spec.checked ? WS_TABSTOP | WS_GROUP : 0)),
              0};
    case ControlKind::kStateLine:
      // Read-only, wrapped, its text selectable, as a framed line of the page.
      return {WC_EDITW, ES_MULTILINE | ES_READONLY, WS_EX_STATICEDGE};
    case ControlKind::kPage:
    case ControlKind::kTimer:
      break;
  }
  return {WC_STATICW, 0, 0};
}

}  // namespace

HWND MakeControl(const ControlSpec& spec, HWND parent, const RECT& place, int id) {
  const Kind kind = KindOf(spec);
  DWORD style = WS_CHILD | kind.style;
  if (spec.kind != ControlKind::kMemo) style |= WS_VISIBLE;
  int height = place.bottom - place.top;
  // A drop-down list's height includes its open list.
  if (spec.kind == ControlKind::kPickList) height *= 10;
  HWND made = ::CreateWindowExW(kind.extendedStyle, kind.windowClass, Wide(spec.text).c_str(),
                                style, place.left, place.top, place.right - place.left, height,
                                parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                ::GetModuleHandleW(nullptr), nullptr);
  switch (spec.kind) {
    case ControlKind::kPickList:
      for (const std::string& item : ControlItems(spec.id)) {
        ::SendMessageW(made, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
      }
      ::SendMessageW(made, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
      break;
    case ControlKind::kEdit:
    case ControlKind::kReadOnly:
      // Held to the limit: what the user types or pastes. A text the program sets is never cut
      // (WM_SETTEXT passes the limit by).
      if (spec.typingLimit > 0) {
        ::SendMessageW(made, EM_SETLIMITTEXT, static_cast<WPARAM>(spec.typingLimit), 0);
      }
      break;
    case ControlKind::kRadio:
      if (spec.checked) ::SendMessageW(made, BM_SETCHECK, BST_CHECKED, 0);
      break;
    default:
      break;
  }
  return made;
}

HFONT FormFont(int dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  }
  LOGFONTW font = metrics.lfMessageFont;
  // A negative height is the characters' own height; 8 point is 11 pixels at 96 dpi.
  const LONG design = -::MulDiv(kDesignFontPixels, dpi, 96);
  if (font.lfHeight < design) font.lfHeight = design;
  font.lfWidth = 0;
  return ::CreateFontIndirectW(&font);
}

void NarrowFieldMargins(HWND field, int dpi) {
  const int margin = ::MulDiv(1, dpi, 96);
  ::SendMessageW(field, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(margin, margin));
}

void FitPickList(HWND list, int height) {
  // The closed box's height follows the item height asked for; corrected by what it turned
  // out to be (Wine adds to the height asked for, so the request is tracked, not read back).
  LRESULT requested = ::SendMessageW(list, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
  if (requested == CB_ERR) return;
  for (int attempt = 0; attempt < 4; ++attempt) {
    RECT shown{};
    ::GetWindowRect(list, &shown);
    const int difference = height - (shown.bottom - shown.top);
    if (difference == 0 || requested + difference <= 0) return;
    requested += difference;
    ::SendMessageW(list, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), requested);
  }
}

SIZE TextSize(HWND window, const std::wstring& text) {
  SIZE size{0, 0};
  HDC dc = ::GetDC(window);
  HGDIOBJ old =
      ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0)));
  RECT area{0, 0, 0, 0};
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area,
              DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
  size.cx = area.right - area.left;
  size.cy = area.bottom - area.top;
  ::SelectObject(dc, old);
  ::ReleaseDC(window, dc);
  return size;
}

}  // namespace trevalo::win32
