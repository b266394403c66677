// ApplyModelProfile: the window arranged for ModelIndex and DeviceSettings.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <optional>

#include "app/MainWindow.h"
#include "core/Models.h"
#include "settings/DeviceSettings.h"

namespace trevalo {
namespace {

struct Place {
  int left;
  int top;
};

// Button3, Button1, Button4, Button5.
constexpr Place kColumn[] = {{24, 84}, {24, 124}, {24, 164}, {24, 204}};
constexpr Place kTwoColumns[] = {{24, 164}, {24, 204}, {168, 164}, {168, 204}};

// Selects the item of the token, or none; the program's selection runs no handler.
void SelectToken(QComboBox* list, const std::string& value,
                 std::initializer_list<const char*> tokens) {
  int index = 0;
  for (const char* token : tokens) {
    if (value == token) {
      list->setCurrentIndex(index);
      return;
    }
    ++index;
  }
  list->setCurrentIndex(-1);
}

}  // namespace

void TForm1::ApplyModelProfile() {
  const DeviceSettingsRecord& settings = DeviceSettings;
  const std::int32_t serialNum = settings.SerialNum;
  cmbCOM->setCurrentIndex(serialNum >= 1 && serialNum <= cmbCOM->count() ? serialNum - 1 : -1);
  cmbModel->setCurrentIndex(ModelAt(ModelIndex) ? ModelIndex : -1);
  // The handlers of these three run on the change and store what the fields already hold.
  ProgramChange([&] { SetProgramText(EditFname, QString::fromUtf8(settings.DataFileName)); });
  ProgramChange([this] { chkSaveToFileReq->setChecked(DeviceSettings.DataNeedSaveReq); });
  ProgramChange([this] { chkSaveToFileCont->setChecked(DeviceSettings.DataNeedSaveCont); });
  SelectToken(cmbBaudRate, DeviceSettings.SerialBaudRate, {kCbr1200, kCbr2400, kCbr4800, kCbr9600});
  const std::int32_t byteSize = DeviceSettings.SerialByteSize;
  cmbByteSize->setCurrentIndex(byteSize == 7 ? 0 : byteSize == 8 ? 1 : -1);
  SelectToken(cmbStop, DeviceSettings.SerialStopBits, {kOneStopBit, kTwoStopBits});
  SelectToken(cmbParity, DeviceSettings.SerialParity, {kNoParity, kEvenParity, kOddParity});

  const std::optional<Model> model = ModelAt(ModelIndex);
  if (!model) return;
  const ModelTraits& traits = TraitsOf(*model);
  const WindowProfile& profile = traits.window;

  Button3->setText(QString::fromUtf8("Тарировать"));
  Button1->setText(QString::fromUtf8(profile.button1Caption));
  Button4->setText(QString::fromUtf8("Запрос информации"));
  Button5->setText(QString::fromUtf8(profile.button5Caption));
  Button3->setEnabled(profile.button3Enabled);
  Button1->setEnabled(profile.button1Enabled);
  Button4->setEnabled(profile.button4Enabled);
  if (traits.outputModes && DeviceSettings.SettingsMode != kModeRequest) {
    Button4->setEnabled(false);
  }
  if (profile.button5Enabled) Button5->setEnabled(*profile.button5Enabled);
  Button5->setVisible(profile.button5Visible);
  cmbBaudRate->setEnabled(profile.baudEnabled);
  cmbByteSize->setEnabled(profile.lineEnabled);
  cmbStop->setEnabled(profile.lineEnabled);
  cmbParity->setEnabled(profile.lineEnabled);
  const Place* at = profile.layout == ButtonLayout::Column ? kColumn : kTwoColumns;
  const std::pair<QPushButton*, Place> places[] = {
      {Button3, at[0]}, {Button1, at[1]}, {Button4, at[2]}, {Button5, at[3]}};
  for (const auto& [button, place] : places) button->move(place.left, button->y());
  for (const auto& [button, place] : places) button->move(button->x(), place.top);
  for (QWidget* field :
       {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2), static_cast<QWidget*>(Label3),
        static_cast<QWidget*>(Label4), static_cast<QWidget*>(Label5), static_cast<QWidget*>(Label6),
        static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Edit2), static_cast<QWidget*>(Edit3)}) {
    field->setVisible(profile.fieldsVisible);
  }
  Memo1->setVisible(profile.memoVisible);
  GroupBox1->setVisible(profile.modeGroupVisible);
  Label17->setVisible(profile.noticeVisible);
  Label18->setVisible(profile.noticeVisible);
  chkSaveToFileCont->setEnabled(profile.contSaveEnabled);
  if (!traits.outputModes) return;

  // The mode buttons and the checksum box run their handlers on every change made here, and
  // each handler runs a reconfigure cycle nested in this call, ending in this routine again.
  // The nesting stops once a nested call changes nothing more.
  // An error of a nested cycle ends this call at that point.
  // Only Wildcat lets the check character be chosen; Kingbird's box stays clear.
  const bool wildcat = *model == Model::Wildcat;
  if (DeviceSettings.SettingsMode == kModeRequest) {
    ProgramChange([this] { RadioButton1->setChecked(true); });
    CheckBox1->setEnabled(false);
    if (!wildcat) ProgramChange([this] { CheckBox1->setChecked(false); });
  } else if (DeviceSettings.SettingsMode == kModeContinuous) {
    ProgramChange([this] { RadioButton2->setChecked(true); });
    CheckBox1->setEnabled(wildcat);
    if (!wildcat) ProgramChange([this] { CheckBox1->setChecked(false); });
  }
  ProgramChange([this] { CheckBox1->setChecked(DeviceSettings.SettingsChkSum); });
}

}  // namespace trevalo
