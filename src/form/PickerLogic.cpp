#include "form/PickerLogic.h"

#include "core/AppPaths.h"
#include "form/DeviceWords.h"
#include "form/ScopedRestore.h"

namespace trevalo {
namespace {

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

PickerLogic::PickerLogic(PickerView& view, int serialNum) : view_(view) {
  for (PickerControl control :
       {PickerControl::kPathLabel, PickerControl::kOk, PickerControl::kCancel}) {
    view_.SetText(control, Caption(control));
  }
#ifdef _WIN32
  // Windows names its ports itself: the pick is the port.
  (void)serialNum;
  view_.SetText(PickerControl::kHint,
                "Порты, которые есть в системе. Выбранный станет портом программы.");
#else
  view_.SetText(PickerControl::kHint,
                "Последовательные устройства. Выбранное будет открываться "
                "как COM" +
                    std::to_string(serialNum) + ".");
#endif
  ShowOk();
  Refresh();
  view_.StartRefreshTimer(kRefreshMillis);
}

const char* PickerLogic::Caption(PickerControl control) {
  switch (control) {
    case PickerControl::kPathLabel:
      return "Путь:";
    case PickerControl::kOk:
      return "Выбрать";
    case PickerControl::kCancel:
      return "Отмена";
    default:
      return "";
  }
}

const char* PickerLogic::ColumnCaption(int column) {
  static const char* const kCaptions[kColumnCount] = {"Устройство", "Описание", "Порт"};
  return column >= 0 && column < kColumnCount ? kCaptions[column] : "";
}

int PickerLogic::ColumnWidth(int column) {
  static const int kWidths[kColumnCount] = {150, 330, 120};
  return column >= 0 && column < kColumnCount ? kWidths[column] : 0;
}

void PickerLogic::RowPicked(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return;
  view_.SetText(PickerControl::kPath, rows_[static_cast<std::size_t>(row)].path);
  ShowOk();
}

void PickerLogic::PathEdited() {
  ShowOk();
}

void PickerLogic::Accept() {
  if (finished_ || ChosenPath().empty()) return;
  finished_ = true;
  view_.Finish(true);
}

void PickerLogic::Cancel() {
  if (finished_) return;
  finished_ = true;
  view_.Finish(false);
}

void PickerLogic::RefreshDue() {
  if (!finished_) Refresh();
}

void PickerLogic::Refresh() {
  // The system's device calls may handle messages while they wait; a timer tick then must not
  // start a second look inside the first.
  if (refreshing_) return;
  std::vector<SerialDevice> devices;
  {
    const ScopedRestore<bool> refreshing(refreshing_, true);
    devices = ListSerialDevices();
  }
  const std::string settings = SettingsFilePath();
  std::vector<PickerRow> rows;
  for (const SerialDevice& device : devices) {
    rows.push_back({device.path, DescriptionOf(device.facts),
                    PortsText(PortsLeadingTo(device.path, settings))});
  }
  // Rebuilt only when something changed, so that a selection or a scroll stays put.
  if (listed_ && rows == rows_) return;
  listed_ = true;
  rows_ = std::move(rows);
  const std::string chosen = ChosenPath();
  int selected = -1;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].path == chosen) selected = static_cast<int>(i);
  }
  view_.SetRows(rows_, selected);
}

std::string PickerLogic::ChosenPath() const {
  return Trimmed(view_.Text(PickerControl::kPath));
}

void PickerLogic::ShowOk() {
  view_.SetEnabled(PickerControl::kOk, !ChosenPath().empty());
}

std::string PickerLogic::DescriptionOf(const DeviceFacts& facts) {
  // The kernel writes its messages there, and a login may wait on it: not a scale's port.
  if (facts.console) return "системная консоль";
  return DeviceDescription(facts);
}

std::string PickerLogic::PortsText(const std::vector<int>& ports) {
  std::string text;
  for (int n : ports) {
    if (!text.empty()) text += ", ";
    text += "COM" + std::to_string(n);
  }
  return text;
}

}  // namespace trevalo
