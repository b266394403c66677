#pragma once
// "Выбрать устройство" in Qt: the dialog of PickerLogic (src/form), a list of its rows, the
// typed path and the two buttons. It draws and reports; the picker's behaviour is PickerLogic's.
#include <QDialog>
#include <array>
#include <memory>
#include <string>

#include "form/PickerLogic.h"
#include "form/PickerView.h"

class QTreeWidget;
class QTimer;

namespace trevalo {

class DevicePicker : public QDialog, public PickerView {
 public:
  // serialNum: the port the choice is for.
  explicit DevicePicker(int serialNum, QWidget* parent = nullptr);
  ~DevicePicker() override;

  PickerLogic& Logic() { return *logic_; }
  QWidget* Widget(PickerControl control) const {
    return widgets_[static_cast<std::size_t>(control)];
  }
  QTreeWidget* List() const { return list_; }

  // PickerView.
  void SetText(PickerControl control, const std::string& text) override;
  std::string Text(PickerControl control) const override;
  void SetEnabled(PickerControl control, bool enabled) override;
  void SetRows(const std::vector<PickerRow>& rows, int selected) override;
  void StartRefreshTimer(std::uint32_t ms) override;
  void Finish(bool picked) override;

 protected:
  void accept() override;
  void reject() override;

 private:
  QTreeWidget* list_ = nullptr;
  QTimer* refresh_ = nullptr;
  std::array<QWidget*, 6> widgets_{};
  bool programSetting_ = false;
  std::unique_ptr<PickerLogic> logic_;
};

}  // namespace trevalo
