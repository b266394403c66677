#pragma once
// The button "Выбрать устройство…" on the "COM порт" page: picks the device behind the
// selected port from a list instead of the settings file.
#include <QObject>
#include <functional>

class QPushButton;
class QWidget;

namespace trevalo {

class DeviceChoice : public QObject {
 public:
  // reopen(n): selects port n in the window and reopens the port as picking it would.
  DeviceChoice(QWidget& portPage, std::function<int()> serialNum, std::function<void(int)> reopen);

  // Opens the list; the pick is applied when the user confirms one. The window runs it from
  // the button as one of its entry points.
  void Choose();
  // What Choose does once path is picked.
  void Apply(const std::string& path);

  QPushButton* button = nullptr;

 private:
  QWidget& page_;
  std::function<int()> serialNum_;
  std::function<void(int)> reopen_;
};

}  // namespace trevalo
