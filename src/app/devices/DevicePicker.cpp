#include "app/devices/DevicePicker.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/AppPaths.h"
#include "form/DeviceWords.h"

namespace trevalo {
namespace {

QString PortsText(const std::vector<int>& ports) {
  QStringList names;
  for (int n : ports) names << QStringLiteral("COM%1").arg(n);
  return names.join(QStringLiteral(", "));
}

}  // namespace

DevicePicker::DevicePicker(int serialNum, QWidget* parent)
    : QDialog(parent), serialNum_(serialNum) {
  setWindowTitle(QString::fromUtf8("Выбрать устройство"));
  resize(640, 300);
  auto* layout = new QVBoxLayout(this);
#ifdef _WIN32
  const char* hint = "Порты, которые есть в системе. Выбранный станет портом программы.";
#else
  const char* hint = "Последовательные устройства. Выбранное будет открываться как COM%1.";
#endif
  auto* label =
      new QLabel(QString::fromUtf8(hint).replace(QStringLiteral("%1"), QString::number(serialNum)));
  label->setWordWrap(true);
  layout->addWidget(label);

  list = new QTreeWidget;
  list->setRootIsDecorated(false);
  list->setColumnCount(3);
  list->setHeaderLabels(
      {QString::fromUtf8("Устройство"), QString::fromUtf8("Описание"), QString::fromUtf8("Порт")});
  list->header()->setStretchLastSection(false);
  list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  list->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  layout->addWidget(list, 1);

  // Any device path may be typed too; picking a row puts its path here.
  auto* pathRow = new QHBoxLayout;
  pathRow->addWidget(new QLabel(QString::fromUtf8("Путь:")));
  pathEdit = new QLineEdit;
  pathRow->addWidget(pathEdit, 1);
  layout->addLayout(pathRow);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  okButton = buttons->button(QDialogButtonBox::Ok);
  okButton->setText(QString::fromUtf8("Выбрать"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("Отмена"));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(list, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
  connect(list, &QTreeWidget::itemSelectionChanged, this, [this] {
    const auto selected = list->selectedItems();
    if (!selected.isEmpty()) pathEdit->setText(selected.first()->text(0));
  });
  connect(pathEdit, &QLineEdit::textChanged, this,
          [this] { okButton->setEnabled(!ChosenPath().empty()); });
  okButton->setEnabled(false);

  refresh_ = new QTimer(this);
  refresh_->setInterval(kRefreshMillis);
  connect(refresh_, &QTimer::timeout, this, [this] { Refresh(); });
  refresh_->start();
  Refresh();
}

void DevicePicker::Refresh() {
  std::vector<SerialDevice> devices = ListSerialDevices();
  const std::string settings = SettingsFilePath();
  std::vector<std::vector<int>> ports;
  for (const SerialDevice& device : devices) ports.push_back(PortsLeadingTo(device.path, settings));
  const std::string chosen = ChosenPath();
  // Rebuilt only when something changed, so that a selection or a scroll stays put.
  bool same = devices.size() == devices_.size() && list->topLevelItemCount() == int(devices.size());
  for (std::size_t i = 0; same && i < devices.size(); ++i) {
    const QTreeWidgetItem* item = list->topLevelItem(static_cast<int>(i));
    same = devices[i].path == devices_[i].path && devices[i].facts == devices_[i].facts &&
           item->text(2) == PortsText(ports[i]);
  }
  if (same) return;
  devices_ = std::move(devices);
  list->clear();
  for (std::size_t i = 0; i < devices_.size(); ++i) {
    const SerialDevice& device = devices_[i];
    auto* item = new QTreeWidgetItem(list);
    item->setText(0, QString::fromStdString(device.path));
    item->setText(1, QString::fromStdString(DescriptionOf(device.facts)));
    item->setText(2, PortsText(ports[i]));
    item->setToolTip(0, QString::fromStdString(device.path));
    if (device.path == chosen) item->setSelected(true);
  }
}

std::string DevicePicker::ChosenPath() const {
  return pathEdit->text().trimmed().toStdString();
}

std::string DevicePicker::DescriptionOf(const DeviceFacts& facts) {
  // The kernel writes its messages there, and a login may wait on it: not a scale's port.
  if (facts.console) return "системная консоль";
  return DeviceDescription(facts);
}

}  // namespace trevalo
