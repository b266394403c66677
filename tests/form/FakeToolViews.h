#pragma once
// Recording stand-ins for a toolkit's monitor window and device picker: each control's text
// and state, the rows as the view was told of them, the dialogs and timers, without a display.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "form/MonitorView.h"
#include "form/PickerView.h"

namespace trevalo::test {

class FakeMonitorView : public MonitorView {
 public:
  struct Control {
    std::string text;
    bool checked = false;
  };
  Control& At(MonitorControl control) { return controls[static_cast<std::size_t>(control)]; }
  const Control& At(MonitorControl control) const {
    return controls[static_cast<std::size_t>(control)];
  }

  void SetText(MonitorControl control, const std::string& text) override {
    At(control).text = text;
  }
  std::string Text(MonitorControl control) const override { return At(control).text; }
  void SetChecked(MonitorControl control, bool checked) override { At(control).checked = checked; }
  bool Checked(MonitorControl control) const override { return At(control).checked; }
  bool HasFocus(MonitorControl control) const override { return focus == control; }
  void RowsChanged(std::size_t dropped, std::size_t added) override;
  void RowsCleared() override { rows = 0; }
  bool LastRowInView() const override { return lastRowInView; }
  void ShowLastRow() override { ++lastRowShown; }
  std::vector<std::size_t> SelectedRows() const override { return selected; }
  void SetClipboard(const std::string& text) override { clipboard = text; }
  std::string AskSavePath(const SaveDialogRequest& request) override;
  void StartRefreshTimer(std::uint32_t ms) override { timers.push_back(ms); }
  void Hide() override { ++hidden; }

  std::array<Control, kMonitorControlCount> controls;
  MonitorControl focus = MonitorControl::kList;
  // The rows the list shows, as it was told.
  std::size_t rows = 0;
  std::size_t droppedTold = 0;
  bool lastRowInView = true;
  int lastRowShown = 0;
  std::vector<std::size_t> selected;
  std::string clipboard;
  std::string saveAnswer;
  std::vector<SaveDialogRequest> saveRequests;
  std::vector<std::uint32_t> timers;
  int hidden = 0;
};

class FakePickerView : public PickerView {
 public:
  struct Control {
    std::string text;
    bool enabled = true;
  };
  Control& At(PickerControl control) { return controls[static_cast<std::size_t>(control)]; }
  const Control& At(PickerControl control) const {
    return controls[static_cast<std::size_t>(control)];
  }

  void SetText(PickerControl control, const std::string& text) override { At(control).text = text; }
  std::string Text(PickerControl control) const override { return At(control).text; }
  void SetEnabled(PickerControl control, bool enabled) override { At(control).enabled = enabled; }
  void SetRows(const std::vector<PickerRow>& shown, int selectedRow) override {
    rows = shown;
    selected = selectedRow;
    ++rowsSet;
  }
  void StartRefreshTimer(std::uint32_t ms) override { timer = ms; }
  void Finish(bool accepted) override { finished.push_back(accepted); }

  std::array<Control, 6> controls;
  std::vector<PickerRow> rows;
  int selected = -1;
  int rowsSet = 0;
  std::uint32_t timer = 0;
  std::vector<bool> finished;
};

}  // namespace trevalo::test
