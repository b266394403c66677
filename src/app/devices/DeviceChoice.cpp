#include "app/devices/DeviceChoice.h"

#include <QPushButton>

#include "app/ErrorBox.h"
#include "app/devices/DevicePicker.h"
#include "app/monitor/LineMonitor.h"

namespace trevalo {

DeviceChoice::DeviceChoice(QWidget& portPage, std::function<int()> serialNum,
                           std::function<void(int)> reopen)
    : QObject(&portPage),
      page_(portPage),
      serialNum_(std::move(serialNum)),
      reopen_(std::move(reopen)) {
  button = new QPushButton(QString::fromUtf8("Выбрать устройство…"), &portPage);
  button->setAutoDefault(false);
  button->setGeometry(8, LineMonitor::kButtonTop, 145, 25);
}

void DeviceChoice::Choose() {
  const int port = serialNum_();
  DevicePicker picker(port > 0 ? port : 1, page_.window());
  if (picker.exec() != QDialog::Accepted || picker.ChosenPath().empty()) return;
  Apply(picker.ChosenPath());
}

void DeviceChoice::Apply(const std::string& path) {
  RunGuarded([&] {
    const int port = serialNum_();
    const int open = MapPortToDevice(port > 0 ? port : 1, path);
    if (open >= 1 && open <= 32) reopen_(open);
  });
}

}  // namespace trevalo
