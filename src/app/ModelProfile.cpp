// ApplyModelProfile: the window arranged for ModelIndex and DeviceSettings.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/MainWindow.h"
#include "settings/DeviceSettings.h"

namespace trevalo {
namespace {

struct Place {
  int left;
  int top;
};

// One column of fields of the three-byte models (0, 3) or two columns under Memo1.
struct Profile {
  const char* button1Caption;
  const char* button5Caption;
  bool button3Enabled;
  bool button1Enabled;
  bool button4Enabled;  // model 1: only in request mode
  int button5Enabled;   // -1: left as it is
  bool button5Visible;
  bool baudEnabled;
  bool lineEnabled;  // data bits, stop bits, parity
  Place button3, button1, button4, button5;
  bool fieldsVisible;  // Label1..Label6, Edit1..Edit3
  bool memoVisible;
  bool groupVisible;
  bool noticeVisible;  // Label17, Label18
  bool contSaveEnabled;
};

constexpr Place kColumn[] = {{24, 84}, {24, 124}, {24, 164}, {24, 204}};
constexpr Place kTwoColumns[] = {{24, 164}, {24, 204}, {168, 164}, {168, 204}};

constexpr Profile kProfiles[kModelCount] = {
    // 0 Tiger 15
    {"Передача цены", "", true, true, true, -1, false, false, false, kColumn[0], kColumn[1],
     kColumn[2], kColumn[3], true, false, false, true, false},
    // 1 Wildcat
    {"Очистить", "Обнуление", true, true, true, 1, true, true, true, kTwoColumns[0], kTwoColumns[1],
     kTwoColumns[2], kTwoColumns[3], false, true, true, false, true},
    // 2 Kingbird
    {"Очистить", "Обнуление", false, false, false, 0, true, true, true, kTwoColumns[0],
     kTwoColumns[1], kTwoColumns[2], kTwoColumns[3], false, true, true, false, true},
    // 3 ICS NT
    {"Передача цены", "", true, true, true, -1, false, false, false, kColumn[0], kColumn[1],
     kColumn[2], kColumn[3], true, false, false, true, false},
    // 4 Tiger E
    {"Очистить", "Обнуление", false, false, true, 0, true, true, false, kTwoColumns[0],
     kTwoColumns[1], kTwoColumns[2], kTwoColumns[3], false, true, false, true, false},
    // 5 ICS AW
    {"Очистить", "Обнуление", true, false, true, 0, true, true, false, kTwoColumns[0],
     kTwoColumns[1], kTwoColumns[2], kTwoColumns[3], false, true, false, true, false},
};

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
  cmbModel->setCurrentIndex(ModelIndex >= 0 && ModelIndex < kModelCount ? ModelIndex : -1);
  // The handlers of these three run on the change and store what the fields already hold.
  ProgramChange([&] { SetProgramText(EditFname, QString::fromUtf8(settings.DataFileName)); });
  ProgramChange([this] { chkSaveToFileReq->setChecked(DeviceSettings.DataNeedSaveReq); });
  ProgramChange([this] { chkSaveToFileCont->setChecked(DeviceSettings.DataNeedSaveCont); });
  SelectToken(cmbBaudRate, DeviceSettings.SerialBaudRate, {kCbr1200, kCbr2400, kCbr4800, kCbr9600});
  const std::int32_t byteSize = DeviceSettings.SerialByteSize;
  cmbByteSize->setCurrentIndex(byteSize == 7 ? 0 : byteSize == 8 ? 1 : -1);
  SelectToken(cmbStop, DeviceSettings.SerialStopBits, {kOneStopBit, kTwoStopBits});
  SelectToken(cmbParity, DeviceSettings.SerialParity, {kNoParity, kEvenParity, kOddParity});

  if (ModelIndex < 0 || ModelIndex >= kModelCount) return;
  const std::int32_t model = ModelIndex;
  const Profile& profile = kProfiles[model];

  Button3->setText(QString::fromUtf8("Тарировать"));
  Button1->setText(QString::fromUtf8(profile.button1Caption));
  Button4->setText(QString::fromUtf8("Запрос информации"));
  Button5->setText(QString::fromUtf8(profile.button5Caption));
  Button3->setEnabled(profile.button3Enabled);
  Button1->setEnabled(profile.button1Enabled);
  Button4->setEnabled(profile.button4Enabled);
  if (model == 1 && DeviceSettings.SettingsMode != kModeRequest) Button4->setEnabled(false);
  if (profile.button5Enabled >= 0) Button5->setEnabled(profile.button5Enabled == 1);
  Button5->setVisible(profile.button5Visible);
  cmbBaudRate->setEnabled(profile.baudEnabled);
  cmbByteSize->setEnabled(profile.lineEnabled);
  cmbStop->setEnabled(profile.lineEnabled);
  cmbParity->setEnabled(profile.lineEnabled);
  const std::pair<QPushButton*, Place> places[] = {{Button3, profile.button3},
                                                   {Button1, profile.button1},
                                                   {Button4, profile.button4},
                                                   {Button5, profile.button5}};
  for (const auto& [button, place] : places) button->move(place.left, button->y());
  for (const auto& [button, place] : places) button->move(button->x(), place.top);
  for (QWidget* field :
       {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2), static_cast<QWidget*>(Label3),
        static_cast<QWidget*>(Label4), static_cast<QWidget*>(Label5), static_cast<QWidget*>(Label6),
        static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Edit2), static_cast<QWidget*>(Edit3)}) {
    field->setVisible(profile.fieldsVisible);
  }
  Memo1->setVisible(profile.memoVisible);
  GroupBox1->setVisible(profile.groupVisible);
  Label17->setVisible(profile.noticeVisible);
  Label18->setVisible(profile.noticeVisible);
  chkSaveToFileCont->setEnabled(profile.contSaveEnabled);
  if (model != 1 && model != 2) return;

  // The mode buttons and the checksum box run their handlers on every change made here, and
  // each handler runs a reconfigure cycle nested in this call, ending in this routine again.
  // The nesting stops once a nested call changes nothing more.
  // An error of a nested cycle ends this call at that point.
  if (DeviceSettings.SettingsMode == kModeRequest) {
    ProgramChange([this] { RadioButton1->setChecked(true); });
    CheckBox1->setEnabled(false);
    if (model == 2) ProgramChange([this] { CheckBox1->setChecked(false); });
  } else if (DeviceSettings.SettingsMode == kModeContinuous) {
    ProgramChange([this] { RadioButton2->setChecked(true); });
    CheckBox1->setEnabled(model == 1);
    if (model == 2) ProgramChange([this] { CheckBox1->setChecked(false); });
  }
  ProgramChange([this] { CheckBox1->setChecked(DeviceSettings.SettingsChkSum); });
}

}  // namespace trevalo
