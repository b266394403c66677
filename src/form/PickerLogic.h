#pragma once
// "Выбрать устройство": the serial devices present, what each is and which COM numbers lead to
// it now; the list follows devices as they come and go. Any path may be typed instead (a
// pseudo-terminal, a link). A PickerView shows it; FormLogic::ApplyDeviceChoice takes the pick.
#include <cstdint>
#include <string>
#include <vector>

#include "form/PickerView.h"
#include "serial/DeviceList.h"

namespace trevalo {

class PickerLogic {
 public:
  // serialNum: the port the choice is for.
  PickerLogic(PickerView& view, int serialNum);

  static constexpr const char* kTitle = "Выбрать устройство";
  // The dialog's first size at 96 dpi.
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 300;
  // How often the list is looked at again while the dialog is open.
  static constexpr std::uint32_t kRefreshMillis = 1000;
  static const char* Caption(PickerControl control);
  static constexpr int kColumnCount = 3;
  static const char* ColumnCaption(int column);
  // A column's first width at 96 dpi, where the toolkit does not fit it to its cells.
  static int ColumnWidth(int column);

  // What the user did.
  void RowPicked(int row);
  void PathEdited();
  // "Выбрать", Enter or a double click on a row.
  void Accept();
  void Cancel();
  void RefreshDue();

  // Lists the devices again, keeping the chosen one selected while it is there.
  void Refresh();
  // The path in the field, trimmed: the selected device's, or any path the user typed; "" when
  // none.
  std::string ChosenPath() const;
  const std::vector<PickerRow>& Rows() const { return rows_; }

  // What the list says a device is: its description, or that it is the system's console.
  static std::string DescriptionOf(const DeviceFacts& facts);
  // "COM3, COM7".
  static std::string PortsText(const std::vector<int>& ports);

 private:
  void ShowOk();

  PickerView& view_;
  std::vector<PickerRow> rows_;
  bool listed_ = false;
  bool refreshing_ = false;
  bool finished_ = false;
};

}  // namespace trevalo
