#pragma once
// "Выбрать устройство": the serial devices present, what each is and which COM number leads
// to it now; the list follows devices as they come and go. On Linux picking one maps the
// selected port to it (Ports section) and reopens the port; on Windows it selects that port.
#include <QDialog>
#include <string>
#include <vector>

#include "form/DeviceChoice.h"
#include "serial/DeviceList.h"

class QTreeWidget;
class QTimer;
class QPushButton;
class QLineEdit;

namespace trevalo {

class DevicePicker : public QDialog {
 public:
  // serialNum: the port the choice is for.
  explicit DevicePicker(int serialNum, QWidget* parent = nullptr);

  // Lists the devices again, keeping the selected one selected while it is there.
  void Refresh();
  // The path in the field: the selected device's, or any path the user typed (a
  // pseudo-terminal, a link of their own); "" when none.
  std::string ChosenPath() const;
  // What the list says a device is: its description, or that it is the system's console.
  static std::string DescriptionOf(const DeviceFacts& facts);
  const std::vector<SerialDevice>& Devices() const { return devices_; }

  QTreeWidget* list = nullptr;
  QLineEdit* pathEdit = nullptr;
  QPushButton* okButton = nullptr;

  // How often the list is looked at again while the dialog is open.
  static constexpr int kRefreshMillis = 1000;

 private:
  int serialNum_;
  std::vector<SerialDevice> devices_;
  QTimer* refresh_ = nullptr;
};

}  // namespace trevalo
