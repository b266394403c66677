#pragma once
// The window's controls in one table: each under its own name, its kind, the control it sits
// in, its place at 96 dpi and its design-time text. Every window (Qt, Win32) makes its
// controls from this table, and the tests check against it.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace trevalo {

inline constexpr const char* kApplicationTitle = "Trevalo1401";

enum class Control {
  PageControl1,
  TabSheet1,
  TabSheet2,
  TabSheet3,
  Bevel1,
  Bevel2,
  Bevel3,
  Label10,
  cmbModel,
  Button3,
  Button1,
  Button4,
  Button5,
  Memo1,
  Label1,
  Edit1,
  Label2,
  Label3,
  Edit2,
  Label6,
  Label5,
  Edit3,
  Label4,
  Label12,
  Edit4,
  chkSaveToFileReq,
  chkSaveToFileCont,
  EditFname,
  btnFileSelect,
  Button2,
  GroupBox1,
  RadioButton1,
  RadioButton2,
  CheckBox1,
  Label17,
  Label18,
  Bevel4,
  Label11,
  cmbCOM,
  Label13,
  cmbBaudRate,
  Label14,
  cmbByteSize,
  Label15,
  cmbStop,
  Label16,
  cmbParity,
  lblLinkState,
  Timer1,
  btnMonitor,
  btnChooseDevice,
};

inline constexpr std::size_t kControlCount = static_cast<std::size_t>(Control::btnChooseDevice) + 1;

enum class ControlKind {
  kPages,         // the tab control
  kPage,          // one of its pages; text: the tab's caption
  kBevel,         // a sunken frame, below the controls it surrounds
  kLabel,         // sized to its text; the place's width and height are 0
  kCentredLabel,  // centred in its place
  kPickList,      // a list to pick one item from; none selected at first
  kButton,
  kMemo,      // read-only, several lines, no scroll bars, hidden at first
  kEdit,      // a one-line field the user types into
  kReadOnly,  // a one-line field the user cannot change
  kCheckBox,
  kGroup,  // a captioned group box
  kRadio,
  kStateLine,  // the link state: framed, read-only, wrapped lines
  kTimer,      // no window; the 100 ms polling timer
};

struct ControlRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const ControlRect&) const = default;
};

struct ControlSpec {
  Control id;
  const char* name;
  ControlKind kind;
  std::optional<Control> parent;  // none: the form itself
  ControlRect place;              // in the parent's client area, 96 dpi
  const char* text = "";          // UTF-8
  int typingLimit = 0;            // characters the user may type; 0 for no limit
  bool checked = false;           // a radio button checked at first
};

// Every control, in the order the window makes them (that order is also the stacking order).
std::span<const ControlSpec> ControlTable();
const ControlSpec& SpecOf(Control control);
const char* ControlName(Control control);
// The list items of a pick list, in order.
std::vector<std::string> ControlItems(Control control);
// The settings token each item of a line-settings list (cmbBaudRate, cmbByteSize, cmbStop,
// cmbParity) stands for: the one table both ways.
const char* TokenAt(Control list, int position);
// The position of token among the list's items, -1 for none.
int PositionOfToken(Control list, const std::string& token);
// The radio buttons of the group radio belongs to (radio included), in the table's order:
// checking one clears the others.
std::vector<Control> RadioGroupOf(Control radio);
// The keyboard's focus order among the controls of the scale page.
std::span<const Control> ScalePageTabOrder();

// The window's design size: the outer size and the client area inside the classic frame.
inline constexpr int kOuterWidth = 345;
inline constexpr int kOuterHeight = 516;
inline constexpr int kClientWidth = 337;
inline constexpr int kClientHeight = 489;
inline constexpr int kTimer1Millis = 100;
// The ports of cmbCOM: COM1 to COM32.
inline constexpr int kPortCount = 32;

// Places of the command buttons Button3, Button1, Button4, Button5 in each layout.
inline constexpr ControlRect kColumnPlaces[] = {
    {24, 84, 121, 25}, {24, 124, 121, 25}, {24, 164, 121, 25}, {24, 204, 121, 25}};
inline constexpr ControlRect kTwoColumnPlaces[] = {
    {24, 164, 121, 25}, {24, 204, 121, 25}, {168, 164, 121, 25}, {168, 204, 121, 25}};

}  // namespace trevalo
