#pragma once
// What a toolkit does for the device picker, a modal dialog: its controls, the rows of its
// list as PickerLogic gives them, one timer, and the end of the dialog. It decides nothing;
// PickerLogic calls these and is told of the user's actions.
#include <cstdint>
#include <string>
#include <vector>

namespace trevalo {

// The picker's controls, in the order a view makes them.
enum class PickerControl {
  kHint,       // a label: what picking does
  kList,       // the rows: device, description, ports; one row selectable
  kPathLabel,  // "Путь:"
  kPath,       // the chosen path; any path may be typed
  kOk,         // "Выбрать", the default button
  kCancel,     // "Отмена"
};

// A row of the list, its cells in the columns' order.
struct PickerRow {
  std::string path;
  std::string description;
  std::string ports;
  bool operator==(const PickerRow&) const = default;
};

class PickerView {
 public:
  virtual ~PickerView() = default;

  // Captions and the path's text; setting them reports nothing back.
  virtual void SetText(PickerControl control, const std::string& text) = 0;
  virtual std::string Text(PickerControl control) const = 0;
  virtual void SetEnabled(PickerControl control, bool enabled) = 0;
  // The list anew; selected is the row to select, -1 for none (reported to nobody).
  virtual void SetRows(const std::vector<PickerRow>& rows, int selected) = 0;
  // Reports PickerLogic::RefreshDue every ms milliseconds until the dialog ends.
  virtual void StartRefreshTimer(std::uint32_t ms) = 0;
  // Ends the dialog: picked or cancelled.
  virtual void Finish(bool picked) = 0;
};

}  // namespace trevalo
