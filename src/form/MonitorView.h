#pragma once
// What a toolkit does for the traffic monitor window: its controls, the rows of its list as
// MonitorLogic holds them, the clipboard, the save dialog and one timer. It decides nothing;
// MonitorLogic calls these and is told of the user's actions.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "form/SaveDialogRequest.h"

namespace trevalo {

// The monitor's controls, in the order a view makes them: a row of tools, the list, and the
// trace row below it.
enum class MonitorControl {
  kPause,        // a push button that stays pressed; its caption tells the state
  kClear,        // "Очистить"
  kCopy,         // "Копировать"
  kSave,         // "Сохранить…"
  kDropped,      // a label: how many old rows went
  kList,         // the rows, one column per MonitorBuffer column, several rows selectable
  kTraceCheck,   // the check box that switches the trace file
  kTracePath,    // the trace file's path, typed
  kTraceChoose,  // "…": the trace file by a dialog
};
inline constexpr std::size_t kMonitorControlCount =
    static_cast<std::size_t>(MonitorControl::kTraceChoose) + 1;

class MonitorView {
 public:
  virtual ~MonitorView() = default;

  // Buttons' and labels' captions, the path's text; setting them reports nothing back.
  virtual void SetText(MonitorControl control, const std::string& text) = 0;
  virtual std::string Text(MonitorControl control) const = 0;
  // The pause button and the trace check box.
  virtual void SetChecked(MonitorControl control, bool checked) = 0;
  virtual bool Checked(MonitorControl control) const = 0;
  // The control has the keyboard (the user may be typing into it).
  virtual bool HasFocus(MonitorControl control) const = 0;

  // The list. MonitorLogic has dropped the oldest dropped rows and added added rows at the
  // bottom: the list shows MonitorLogic::RowCount() rows, its selected rows staying with theirs.
  virtual void RowsChanged(std::size_t dropped, std::size_t added) = 0;
  // MonitorLogic has emptied its rows.
  virtual void RowsCleared() = 0;
  // The last row is in view (the list is scrolled to its bottom, or shows every row).
  virtual bool LastRowInView() const = 0;
  virtual void ShowLastRow() = 0;
  // The selected rows, in any order.
  virtual std::vector<std::size_t> SelectedRows() const = 0;

  // Services.
  virtual void SetClipboard(const std::string& text) = 0;
  // The save dialog; the confirmed path, "" when cancelled.
  virtual std::string AskSavePath(const SaveDialogRequest& request) = 0;
  // Reports MonitorLogic::RefreshDue once, ms milliseconds from now.
  virtual void StartRefreshTimer(std::uint32_t ms) = 0;
  // Hides the window (MonitorLogic::Hidden follows).
  virtual void Hide() = 0;
};

}  // namespace trevalo
