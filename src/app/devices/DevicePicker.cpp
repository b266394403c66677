#include "app/devices/DevicePicker.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace trevalo {

DevicePicker::DevicePicker(int serialNum, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromUtf8(PickerLogic::kTitle));
  resize(PickerLogic::kWidth, PickerLogic::kHeight);
  auto* layout = new QVBoxLayout(this);
  auto* hint = new QLabel;
  hint->setWordWrap(true);
  layout->addWidget(hint);

  list_ = new QTreeWidget;
  list_->setRootIsDecorated(false);
  list_->setColumnCount(PickerLogic::kColumnCount);
  QStringList captions;
  for (int column = 0; column < PickerLogic::kColumnCount; ++column) {
    captions << QString::fromUtf8(PickerLogic::ColumnCaption(column));
  }
  list_->setHeaderLabels(captions);
  list_->header()->setStretchLastSection(false);
  list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  list_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  list_->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  layout->addWidget(list_, 1);

  auto* pathRow = new QHBoxLayout;
  auto* pathLabel = new QLabel;
  auto* path = new QLineEdit;
  pathRow->addWidget(pathLabel);
  pathRow->addWidget(path, 1);
  layout->addLayout(pathRow);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  layout->addWidget(buttons);
  widgets_ = {hint,
              list_,
              pathLabel,
              path,
              buttons->button(QDialogButtonBox::Ok),
              buttons->button(QDialogButtonBox::Cancel)};
  refresh_ = new QTimer(this);

  logic_ = std::make_unique<PickerLogic>(*this, serialNum);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(list_, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (programSetting_) return;
    const auto selected = list_->selectedItems();
    if (!selected.isEmpty()) logic_->RowPicked(list_->indexOfTopLevelItem(selected.first()));
  });
  connect(path, &QLineEdit::textEdited, this, [this] { logic_->PathEdited(); });
  connect(refresh_, &QTimer::timeout, this, [this] { logic_->RefreshDue(); });
}

DevicePicker::~DevicePicker() = default;

void DevicePicker::accept() {
  logic_->Accept();
}

void DevicePicker::reject() {
  logic_->Cancel();
}

void DevicePicker::Finish(bool picked) {
  refresh_->stop();
  if (picked) {
    QDialog::accept();
  } else {
    QDialog::reject();
  }
}

void DevicePicker::SetText(PickerControl control, const std::string& text) {
  const QScopedValueRollback<bool> quiet(programSetting_, true);
  const QString shown = QString::fromStdString(text);
  QWidget* widget = Widget(control);
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    edit->setText(shown);
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(shown);
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(shown);
  }
}

std::string DevicePicker::Text(PickerControl control) const {
  if (auto* edit = qobject_cast<QLineEdit*>(Widget(control))) return edit->text().toStdString();
  return {};
}

void DevicePicker::SetEnabled(PickerControl control, bool enabled) {
  Widget(control)->setEnabled(enabled);
}

void DevicePicker::SetRows(const std::vector<PickerRow>& rows, int selected) {
  const QScopedValueRollback<bool> quiet(programSetting_, true);
  list_->clear();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto* item = new QTreeWidgetItem(list_);
    const QString path = QString::fromStdString(rows[i].path);
    item->setText(0, path);
    item->setText(1, QString::fromStdString(rows[i].description));
    item->setText(2, QString::fromStdString(rows[i].ports));
    item->setToolTip(0, path);
    if (static_cast<int>(i) == selected) item->setSelected(true);
  }
}

void DevicePicker::StartRefreshTimer(std::uint32_t ms) {
  refresh_->start(static_cast<int>(ms));
}

}  // namespace trevalo
